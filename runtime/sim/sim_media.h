#pragma once
// Simulated video players, microphone and audio output that run on the virtual clock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/microphone.h"
#include "platform/video.h"

namespace rehearse {

struct SimVideoInfo {
  std::uint64_t frameCount = 300;
  double frameRate = 30;
  int width = 640, height = 360;  // of the frames' texture once prepared
  double prepareDelay = 0;  // virtual seconds until prepared
  bool fails = false;       // never prepares
  std::string error = "";   // when set, fails with this reason when it would have prepared
};

class SimVideoPlayer : public NativeVideoPlayer {
 public:
  SimVideoPlayer(std::string name, const double* clock, const std::map<std::string, SimVideoInfo>* catalogue)
      : name_(std::move(name)), clock_(clock), catalogue_(catalogue) {}

  std::vector<std::string> calls;  // "setUrl:...", "prepare", "play", "pause", "stop", "speed:1.5", ...

  void setUrl(const std::string& url) override;
  std::string url() const override { return url_; }
  void prepare() override;
  bool isPrepared() const override { return prepared_; }
  void play() override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override { return playing_; }
  std::int64_t frame() const override { return prepared_ ? std::int64_t(position_ * info().frameRate) : -1; }
  void setFrame(std::int64_t frame) override;
  std::uint64_t frameCount() const override { return prepared_ ? info().frameCount : 0; }
  double frameRate() const override { return prepared_ ? info().frameRate : 0; }
  double time() const override { return position_; }
  void setTime(double seconds) override;
  float playbackSpeed() const override { return speed_; }
  void setPlaybackSpeed(float speed) override;
  TexturePtr texture() const override { return texture_; }
  void setOnPrepared(std::function<void()> fn) override { onPrepared_ = std::move(fn); }
  void setOnEnded(std::function<void()> fn) override { onEnded_ = std::move(fn); }
  void setOnFailed(std::function<void(const std::string&)> fn) override { onFailed_ = std::move(fn); }

  void advance(double dt);
  const std::string& name() const { return name_; }

 private:
  SimVideoInfo info() const;
  std::string name_;
  const double* clock_;
  const std::map<std::string, SimVideoInfo>* catalogue_;
  std::string url_;
  bool preparing_ = false, prepared_ = false, playing_ = false;
  double prepareAt_ = 0;
  double position_ = 0;
  float speed_ = 1;
  void showFrame();
  TexturePtr texture_;
  std::function<void()> onPrepared_, onEnded_;
  std::function<void(const std::string&)> onFailed_;
};

class SimVideoHost : public VideoHost {
 public:
  explicit SimVideoHost(const double* clock) : clock_(clock) {}
  // Frame counts and rates by URL; other URLs get SimVideoInfo's defaults.
  std::map<std::string, SimVideoInfo> videos;

  std::unique_ptr<NativeVideoPlayer> create(const std::string& name) override;
  SimVideoPlayer* player(const std::string& name) const;
  void advance(double dt);

 private:
  const double* clock_;
  std::vector<SimVideoPlayer*> players_;
};

// Plays a prepared sound (a WAV file's samples or anything a test makes) into the clip as
// virtual time passes.
class SimMicrophone : public Microphone {
 public:
  std::vector<std::string> deviceNames{"Sim Microphone"};
  // Many phones report 0 to 0: any rate.
  FrequencyRange range;
  // Mono samples the "room" produces, at `sourceRate`; silence after they run out.
  std::vector<float> source;
  // The source starts again once it runs out, for a room that speaks as long as it is heard.
  bool repeats = false;
  int sourceRate = 44100;
  bool opens = true;
  // Where a capture's older blocks go (none: all stay in memory), and how many stay in memory.
  std::filesystem::path scratchFolder;
  std::size_t scratchWindow = CaptureScratch{}.window;

  std::vector<std::string> devices() const override { return deviceNames; }
  FrequencyRange frequencyRange(const std::string&) const override { return range; }
  AudioClipPtr start(const std::string& device, bool loop, int lengthSeconds, int frequency) override;
  void end(const std::string& device) override;
  bool isRecording(const std::string&) const override { return recording_; }
  int position(const std::string&) const override { return int(written_); }

  void advance(double dt);
  int starts = 0;
  // What the app asked, in order: "start:10:4400" (seconds, Hz; ":loop" when looping), "end".
  std::vector<std::string> calls;

  // Reads a 16-bit PCM WAV file into `source`; false if it is not one.
  bool loadWav(const std::string& path);

 private:
  AudioClipPtr clip_;
  bool recording_ = false;
  bool loop_ = false;
  double written_ = 0;
  std::size_t sourceAt_ = 0;
};

class SimAudioVoice : public AudioVoice {
 public:
  explicit SimAudioVoice(const float* listenerVolume) : listenerVolume_(listenerVolume) {}
  void play(AudioClipPtr clip, double from) override {
    clip_ = std::move(clip);
    time_ = from;
    playing_ = true;
    paused_ = false;
    ++plays;
  }
  void pause() override {
    paused_ = playing_;
    playing_ = false;
  }
  bool resume() override {
    if (!paused_) return false;
    paused_ = false;
    playing_ = true;
    return true;
  }
  void stop() override {
    playing_ = paused_ = false;
    time_ = 0;
  }
  bool isPlaying() const override { return playing_; }
  double time() const override { return time_; }
  void setVolume(float v) override { volume = v; }
  void setIgnoreListenerVolume(bool ignore) override { ignoresListener = ignore; }
  void advance(double dt);
  const AudioClipPtr& clip() const { return clip_; }
  // What would be heard: the voice's volume, scaled by the listener's unless it ignores it.
  float loudness() const { return ignoresListener ? volume : volume * *listenerVolume_; }
  int plays = 0;
  float volume = 1;
  bool ignoresListener = false;

 private:
  const float* listenerVolume_;
  AudioClipPtr clip_;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
};

class SimAudioOutput : public AudioOutput {
 public:
  std::unique_ptr<AudioVoice> createVoice() override;
  void setListenerVolume(float volume) override { listenerVolume_ = volume; }
  float listenerVolume() const override { return listenerVolume_; }
  void advance(double dt);
  std::vector<SimAudioVoice*> voices;
  // The voice playing `clip`, or null.
  SimAudioVoice* voicePlaying(const AudioClipPtr& clip) const;

 private:
  float listenerVolume_ = 1;
};

}  // namespace rehearse
