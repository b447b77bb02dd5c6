#pragma once
// The sound of a video (or any media the platform plays), decoded whole into one clip: what
// a practice's report needs to know when the source spoke. Mono, asked for at `trackRate`
// (enough for telling speech from silence); the clip's frequency says what it got.
#include <functional>
#include <string>

#include "platform/audio_clip.h"

namespace rehearse {

struct DecodedTrack {
  AudioClipPtr clip;  // none on failure
  std::string error;  // why there is no clip: no audio track, unreadable, too long
};

class AudioTrackDecoder {
 public:
  static constexpr int trackRate = 16000;
  virtual ~AudioTrackDecoder() = default;
  // `done` runs once, on the UI thread between frames, never inside this call. A track longer
  // than the longest clip (limits.h) fails rather than taking the memory.
  virtual void decode(const std::string& url, std::function<void(DecodedTrack)> done) = 0;
};

}  // namespace rehearse
