#include "audio/recording_encoder.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "audio/mp3_writer.h"
#include "audio/pcm16.h"
#include "audio/recording_file.h"
#include "audio/recording_transcript.h"
#include "audio/wav_to_mp3.h"

namespace rehearse {
namespace {
// The clip is read through a buffer this long, not all at once.
constexpr std::size_t kReadSamples = std::size_t(1) << 16;
}  // namespace

// What the UI thread and the background work share. The writer is touched only by the one
// piece of work that runs at a time; everything else only on the UI thread, in calls and in
// the `done` of each piece, which starts the next.
struct RecordingEncoder::Stream {
  struct Ending {
    std::filesystem::path file;
    std::function<void(const Result<SavedRecording>&)> done;
  };

  Background* background = nullptr;
  std::unique_ptr<Mp3Writer> writer;
  std::vector<std::int16_t> queued;
  // The samples [from, to) of a finished clip, which the last piece reads after `queued`.
  AudioClipPtr rest;
  std::size_t restFrom = 0, restTo = 0;
  std::optional<Ending> ending;
  bool busy = false;

  void writeRest() {
    if (!rest) return;
    std::vector<std::int16_t> pcm;
    readInBlocks(*rest, restFrom, restTo, kReadSamples, [&](std::span<const float> samples) {
      pcm.clear();
      appendPcm16(samples, pcm);
      writer->write(pcm);
    });
    rest = nullptr;
  }

  // One piece of work at a time; the last one also ends the stream and writes the file.
  static void pump(const std::shared_ptr<Stream>& self) {
    if (self->busy || (self->queued.empty() && !self->ending)) return;
    self->busy = true;
    auto pcm = std::exchange(self->queued, {});
    if (!self->ending) {
      self->background->run([self, pcm = std::move(pcm)] { self->writer->write(pcm); },
                            [self] {
                              self->busy = false;
                              pump(self);
                            });
      return;
    }
    auto result = std::make_shared<Result<SavedRecording>>(Error{"the recording was not encoded"});
    self->background->run(
        [self, result, pcm = std::move(pcm), file = self->ending->file] {
          self->writer->write(pcm);
          self->writeRest();
          *result = finish(*self->writer, file);
        },
        [self, result] {
          auto done = std::move(self->ending->done);
          self->ending.reset();
          if (done) done(*result);
        });
  }

  static Result<SavedRecording> finish(Mp3Writer& writer, const std::filesystem::path& file) {
    std::string error;
    auto bytes = writer.finish(&error);
    if (!error.empty() || !writeFileReplacing(file, bytes, &error)) return Error{error};
    return SavedRecording{recordingChecksum(bytes)};
  }
};

std::shared_ptr<RecordingEncoder::Stream> RecordingEncoder::openStream(Background& background,
                                                                       const AudioClipPtr& clip,
                                                                       int bitRate, std::string* error) {
  if (!clip) {
    if (error) *error = "nothing to encode";
    return nullptr;
  }
  auto stream = std::make_shared<RecordingEncoder::Stream>();
  stream->background = &background;
  stream->writer = WavToMp3::OpenWriter(*clip, bitRate, error);
  return stream->writer ? stream : nullptr;
}

std::unique_ptr<RecordingEncoder> RecordingEncoder::open(Background& background, AudioClipPtr clip,
                                                         int bitRate, std::string* error) {
  auto stream = openStream(background, clip, bitRate, error);
  if (!stream) return nullptr;
  return std::unique_ptr<RecordingEncoder>(new RecordingEncoder(std::move(clip), std::move(stream), false));
}

std::unique_ptr<RecordingEncoder> RecordingEncoder::openFinished(Background& background, AudioClipPtr clip,
                                                                 int bitRate, std::string* error) {
  auto stream = openStream(background, clip, bitRate, error);
  if (!stream) return nullptr;
  return std::unique_ptr<RecordingEncoder>(new RecordingEncoder(std::move(clip), std::move(stream), true));
}

RecordingEncoder::RecordingEncoder(AudioClipPtr clip, std::shared_ptr<Stream> stream, bool finished)
    : clip_(std::move(clip)), stream_(std::move(stream)), finished_(finished) {}

RecordingEncoder::~RecordingEncoder() = default;

// The 16-bit values are made here, on the UI thread, from samples the capture is done with:
// the work never reads the clip, which the capture may still be writing.
void RecordingEncoder::hand(std::size_t toFrame) {
  toFrame = std::min(toFrame, clip_->frames());
  if (toFrame <= handed_) return;
  const auto channels = std::size_t(clip_->channels);
  readInBlocks(*clip_, handed_ * channels, toFrame * channels, kReadSamples,
               [this](std::span<const float> samples) { appendPcm16(samples, stream_->queued); });
  handed_ = toFrame;
  Stream::pump(stream_);
}

void RecordingEncoder::take(std::span<const float> samples) {
  if (closed_ || samples.empty()) return;
  appendPcm16(samples, stream_->queued);
  handed_ += samples.size() / std::size_t(clip_->channels);
  Stream::pump(stream_);
}

void RecordingEncoder::close() {
  if (closed_) return;
  if (finished_) {
    const auto channels = std::size_t(clip_->channels);
    stream_->rest = clip_;
    stream_->restFrom = handed_ * channels;
    stream_->restTo = clip_->frames() * channels;
    handed_ = clip_->frames();
  } else {
    hand(clip_->frames());
  }
  closed_ = true;
  WavToMp3::AnnounceWavImage(*clip_);
}

void RecordingEncoder::save(std::filesystem::path file,
                            std::function<void(const Result<SavedRecording>&)> done) {
  close();
  if (stream_->ending) return;
  stream_->ending = Stream::Ending{std::move(file), std::move(done)};
  Stream::pump(stream_);
}

// ---- one save after the other ----------------------------------------------------------------

void RecordingSaves::add(std::unique_ptr<RecordingEncoder> encoder, std::filesystem::path file,
                         std::function<void(const Result<SavedRecording>&)> done) {
  // What this save holds is fixed now, whenever its turn comes.
  encoder->close();
  queued_.push_back({std::move(encoder), std::move(file), std::move(done)});
  next(shared_from_this());
}

RecordingSaves::~RecordingSaves() {
  for (Save& save : queued_)
    if (save.done) save.done(Error{"the recording manager went away before it was written"});
}

// The save being written holds the queue only weakly: a queue whose manager has gone writes
// the save in progress and drops the rest, and nothing keeps itself alive in a loop.
void RecordingSaves::next(const std::shared_ptr<RecordingSaves>& self) {
  if (self->writing_ || self->queued_.empty()) return;
  Save save = std::move(self->queued_.front());
  self->queued_.pop_front();
  self->writing_ = std::move(save.encoder);
  self->writing_->save(std::move(save.file), [weak = self->weak_from_this(), done = std::move(save.done)](
                                                 const Result<SavedRecording>& saved) {
    if (done) done(saved);
    if (auto queue = weak.lock()) {
      queue->writing_.reset();
      next(queue);
    }
  });
}

}  // namespace rehearse
