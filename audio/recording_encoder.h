#pragma once
// Encodes a recording to MP3 while it is being captured, so that saving only encodes its last
// moments and ends the stream instead of holding a frame for the whole recording. Each frame
// the samples the capture has written since the last one are handed to the encoder on the
// platform's background work, one piece at a time and in order. The file's bytes are those
// that ConvertWavToMp3 gives for the clip as it stood when it was closed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/audio_clip.h"
#include "platform/background.h"
#include "platform/result.h"

namespace rehearse {

// A save whose file now holds its recording; a save that was not written is an error instead.
struct SavedRecording {
  std::uint64_t checksum = 0;  // recordingChecksum of the bytes written
};

class RecordingEncoder {
 public:
  // Null, with the reason, when the clip's format cannot be encoded.
  static std::unique_ptr<RecordingEncoder> open(Background& background, AudioClipPtr clip,
                                                int bitRate, std::string* error);
  // For a clip that no capture writes any more (a second save, or a capture that has ended):
  // the work reads it a block at a time as it encodes, so that a save of an hour's clip holds
  // neither a frame nor the hour's samples.
  static std::unique_ptr<RecordingEncoder> openFinished(Background& background, AudioClipPtr clip,
                                                        int bitRate, std::string* error);
  ~RecordingEncoder();
  RecordingEncoder(const RecordingEncoder&) = delete;
  RecordingEncoder& operator=(const RecordingEncoder&) = delete;

  // The clip's next samples, from the first frame not handed yet, which the capture is done
  // with; whole frames.
  void take(std::span<const float> samples);
  // The clip as it is now is the whole recording: the rest of it is handed over and later
  // samples are not taken.
  void close();
  // Closes, ends the stream and replaces `file` with the bytes; `done` runs on the UI thread
  // afterwards, also when the encoder is gone by then.
  void save(std::filesystem::path file, std::function<void(const Result<SavedRecording>&)> done);

  const AudioClipPtr& clip() const { return clip_; }

 private:
  struct Stream;
  static std::shared_ptr<Stream> openStream(Background& background, const AudioClipPtr& clip,
                                            int bitRate, std::string* error);
  RecordingEncoder(AudioClipPtr clip, std::shared_ptr<Stream> stream, bool finished);
  void hand(std::size_t toFrame);

  AudioClipPtr clip_;
  std::shared_ptr<Stream> stream_;
  std::size_t handed_ = 0;  // frames given to the encoder so far
  bool closed_ = false;
  bool finished_ = false;  // the work may read the clip itself
};

// The saves of one recording manager, written one after the other in the order they were
// asked for, so that the last save asked for is the file that stays. Held by shared_ptr.
class RecordingSaves : public std::enable_shared_from_this<RecordingSaves> {
 public:
  void add(std::unique_ptr<RecordingEncoder> encoder, std::filesystem::path file,
           std::function<void(const Result<SavedRecording>&)> done);
  // Saves still queued when their manager goes are not written, and say so.
  ~RecordingSaves();

 private:
  struct Save {
    std::unique_ptr<RecordingEncoder> encoder;
    std::filesystem::path file;
    std::function<void(const Result<SavedRecording>&)> done;
  };
  static void next(const std::shared_ptr<RecordingSaves>& self);

  std::deque<Save> queued_;
  std::unique_ptr<RecordingEncoder> writing_;
};

}  // namespace rehearse
