/*
 * Runs video, microphone and audio voices on virtual time: control calls only change state, and
 * advance(dt) moves positions, fills the capture and fires callbacks. The video host and the audio
 * output own no players or voices; they keep raw pointers that each created object adds on
 * construction and erases on destruction, so they must outlive what they create. Video properties
 * are looked up by URL at each use, so an edited catalogue entry also affects an existing player.
 */
#include "runtime/sim/sim_media.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/log.h"

namespace rehearse {

SimVideoInfo SimVideoPlayer::info() const {
  auto it = catalogue_->find(url_);
  return it == catalogue_->end() ? SimVideoInfo{} : it->second;
}

void SimVideoPlayer::setUrl(const std::string& url) {
  calls.push_back("setUrl:" + url);
  url_ = url;
  prepared_ = preparing_ = playing_ = false;
  position_ = 0;
  texture_.reset();
}

void SimVideoPlayer::prepare() {
  calls.push_back("prepare");
  // A repeated call while preparing keeps the first due time, so asking again cannot postpone it.
  if (prepared_ || preparing_) return;
  preparing_ = true;
  prepareAt_ = *clock_ + info().prepareDelay;
}

void SimVideoPlayer::play() {
  calls.push_back("play");
  // Playing may be requested early: the flag stays set while preparation runs, and the position
  // starts moving once it completes. The log then reads "play", "prepare".
  if (!prepared_) prepare();
  playing_ = true;
}

void SimVideoPlayer::pause() {
  calls.push_back("pause");
  playing_ = false;
}

void SimVideoPlayer::stop() {
  calls.push_back("stop");
  playing_ = false;
  position_ = 0;
  showFrame();
}

void SimVideoPlayer::setFrame(std::int64_t frame) {
  calls.push_back("frame:" + std::to_string(frame));
  double rate = info().frameRate;
  // Position is kept in seconds: frame 45 at 30 frames a second becomes 1.5. A zero rate gives 0
  // rather than a division by zero.
  position_ = rate > 0 ? double(frame) / rate : 0;
  showFrame();
}

void SimVideoPlayer::setTime(double seconds) {
  position_ = seconds;
  showFrame();
}

// A new texture for each frame shown, as a real player's sink gives, of the stream's frame
// size and named after the URL and the frame ("lecture.mp4#12"); no pixels, which no test
// looks at.
void SimVideoPlayer::showFrame() {
  if (!prepared_) return;
  std::string source = url_ + "#" + std::to_string(frame());
  // Moves within one frame keep the same texture object, so a changed pointer means a different
  // frame or URL.
  if (texture_ && texture_->source == source) return;
  texture_ = std::make_shared<Texture>(Texture{info().width, info().height, {}, std::move(source)});
}

void SimVideoPlayer::setPlaybackSpeed(float speed) {
  calls.push_back("speed:" + std::to_string(speed));
  speed_ = speed;
}

void SimVideoPlayer::advance(double dt) {
  // An error text is tested before the plain failure flag, so an entry with both still reports its
  // reason. With the flag alone, preparation stays pending and no callback fires. The small
  // tolerance stops clock rounding from delaying completion by a step.
  if (preparing_ && !info().error.empty() && *clock_ + 1e-9 >= prepareAt_) {
    preparing_ = false;
    if (onFailed_) onFailed_(info().error);
    return;
  }
  if (preparing_ && !info().fails && *clock_ + 1e-9 >= prepareAt_) {
    preparing_ = false;
    prepared_ = true;
    // The first frame is put up before the callback, which can therefore already read the texture.
    // If the callback calls play(), the position moves within this same step.
    showFrame();
    if (onPrepared_) onPrepared_();
  }
  if (!prepared_ || !playing_) return;
  SimVideoInfo i = info();
  // 300 frames at 30 a second last 10 seconds; a zero rate gives length 0, so playback ends on its
  // first step.
  double length = i.frameRate > 0 ? double(i.frameCount) / i.frameRate : 0;
  position_ += dt * speed_;
  bool atEnd = position_ >= length;
  if (atEnd) {
    position_ = length;
    // Cleared before the ended callback runs, so a play() made from that callback is not undone
    // here.
    playing_ = false;
  }
  showFrame();
  if (atEnd && onEnded_) onEnded_();
}

namespace {
class TrackedVideo : public SimVideoPlayer {
 public:
  TrackedVideo(std::string name, const double* clock, const std::map<std::string, SimVideoInfo>* c,
               std::vector<SimVideoPlayer*>& registry)
      : SimVideoPlayer(std::move(name), clock, c), registry_(registry) {
    registry_.push_back(this);
  }
  ~TrackedVideo() override { std::erase(registry_, this); }

 private:
  std::vector<SimVideoPlayer*>& registry_;
};

class TrackedVoice : public SimAudioVoice {
 public:
  TrackedVoice(const float* listenerVolume, std::vector<SimAudioVoice*>& registry)
      : SimAudioVoice(listenerVolume), registry_(registry) {
    registry_.push_back(this);
  }
  ~TrackedVoice() override { std::erase(registry_, this); }

 private:
  std::vector<SimAudioVoice*>& registry_;
};
}  // namespace

std::unique_ptr<NativeVideoPlayer> SimVideoHost::create(const std::string& name) {
  return std::make_unique<TrackedVideo>(name, clock_, &videos, players_);
}

SimVideoPlayer* SimVideoHost::player(const std::string& name) const {
  for (auto* p : players_)
    if (p->name() == name) return p;
  return nullptr;
}

void SimVideoHost::advance(double dt) {
  // A callback may create a player, which grows the registry; walking a copy keeps the iteration
  // valid and leaves the newcomer for the next step.
  auto players = players_;
  for (auto* p : players) p->advance(dt);
}

AudioClipPtr SimMicrophone::start(const std::string& device, bool loop, int lengthSeconds, int frequency) {
  ++starts;
  calls.push_back("start:" + std::to_string(lengthSeconds) + ":" + std::to_string(frequency) +
                  (loop ? ":loop" : ""));
  // A refused start is still counted and logged, but leaves the previous clip and recording state
  // as they were.
  if (!opens || std::find(deviceNames.begin(), deviceNames.end(), device) == deviceNames.end()) return nullptr;
  clip_ = std::make_shared<AudioClip>();
  clip_->name = "Microphone";
  clip_->channels = 1;
  clip_->frequency = frequency;
  // The capacity is in samples: 10 seconds at 4400 Hz asks for 44000.
  clip_->captured.emplace(std::size_t(lengthSeconds) * std::size_t(frequency),
                          CaptureScratch{scratchFolder, scratchWindow,
                                         [](const std::string& problem) { log::error("microphone: " + problem); }});
  recording_ = true;
  loop_ = loop;
  written_ = 0;
  sourceAt_ = 0;
  return clip_;
}

void SimMicrophone::end(const std::string&) {
  calls.push_back("end");
  recording_ = false;
}

void SimMicrophone::advance(double dt) {
  if (!recording_ || !clip_) return;
  double target = written_ + dt * clip_->frequency;
  std::size_t from = std::size_t(written_);
  CapturedSamples& samples = *clip_->captured;
  std::size_t to = std::min<std::size_t>(std::size_t(target), samples.size());
  // Source samples passed per captured one: a 44100 Hz source into a 22050 Hz clip gives 2, so
  // every second sample is taken, without interpolation.
  double step = double(sourceRate) / clip_->frequency;
  std::vector<std::int16_t> values(to > from ? to - from : 0);
  for (std::size_t i = from; i < to; ++i) {
    std::size_t s = std::size_t(double(sourceAt_) + double(i - from) * step);
    if (repeats && !source.empty()) s %= source.size();
    // A source that has run out yields zeros, so the capture keeps its timing and goes on in
    // silence.
    values[i - from] = s < source.size() ? capturedValue(source[s]) : 0;
  }
  samples.write(from, values);
  sourceAt_ += std::size_t(double(to - from) * step);
  written_ = double(to);
  if (to >= samples.size()) {
    if (loop_) {
      written_ = 0;
    } else {
      recording_ = false;
    }
  }
}

bool SimMicrophone::loadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
  if (data.size() < 44 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    return false;
  std::size_t at = 12;
  int channels = 1, bits = 16;
  while (at + 8 <= data.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, data.data() + at + 4, 4);
    // Offsets count from the chunk's start, past its 8-byte header: channels at 10, sample rate at
    // 12, bits per sample at 22.
    if (std::memcmp(data.data() + at, "fmt ", 4) == 0 && at + 24 <= data.size()) {
      std::uint16_t ch = 0, bps = 0;
      std::uint32_t rate = 0;
      std::memcpy(&ch, data.data() + at + 10, 2);
      std::memcpy(&rate, data.data() + at + 12, 4);
      std::memcpy(&bps, data.data() + at + 22, 2);
      channels = ch;
      sourceRate = int(rate);
      bits = bps;
    } else if (std::memcmp(data.data() + at, "data", 4) == 0) {
      if (bits != 16 || channels < 1) return false;
      // Clamped to the file, so a recording cut short still yields the samples it has.
      std::size_t end = std::min<std::size_t>(data.size(), at + 8 + size);
      source.clear();
      // Steps over whole frames but reads only the first channel: stereo advances 4 bytes and
      // keeps 2. An incomplete last frame is dropped.
      for (std::size_t i = at + 8; i + 2 * channels <= end; i += 2 * channels) {
        std::int16_t v = 0;
        std::memcpy(&v, data.data() + i, 2);
        source.push_back(float(v) / 32768.0f);
      }
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes moves the cursor by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

void SimAudioVoice::advance(double dt) {
  if (!playing_ || !clip_) return;
  time_ += dt;
  if (time_ >= clip_->length()) {
    playing_ = false;
    // A finished voice rewinds and is not marked paused, so resume() returns false and it needs a
    // new play().
    time_ = 0;
  }
}

std::unique_ptr<AudioVoice> SimAudioOutput::createVoice() {
  return std::make_unique<TrackedVoice>(&listenerVolume_, voices);
}

SimAudioVoice* SimAudioOutput::voicePlaying(const AudioClipPtr& clip) const {
  for (auto* voice : voices)
    if (voice->isPlaying() && voice->clip() == clip) return voice;
  return nullptr;
}

void SimAudioOutput::advance(double dt) {
  auto v = voices;
  for (auto* voice : v) voice->advance(dt);
}

}  // namespace rehearse
