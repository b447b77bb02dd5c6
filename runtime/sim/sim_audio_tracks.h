#pragma once
// Decoded audio tracks on the virtual clock: a test sets the clip (or the failure) of each URL
// and how long its decoding takes; any other URL has no audio track.
#include <map>
#include <string>
#include <vector>

#include "platform/audio_track.h"

namespace rehearse {

struct SimTrack {
  AudioClipPtr clip;
  std::string error = "no audio track";
  double delay = 0;  // virtual seconds from the request to the result
};

class SimAudioTracks : public AudioTrackDecoder {
 public:
  explicit SimAudioTracks(const double* clock) : clock_(clock) {}
  std::map<std::string, SimTrack> tracks;
  std::vector<std::string> requests;  // URLs in the order asked for

  void decode(const std::string& url, std::function<void(DecodedTrack)> done) override;
  // Hands over the results that came due; the harness calls it at the start of every frame.
  void deliver();

 private:
  struct Owed {
    double at;
    DecodedTrack track;
    std::function<void(DecodedTrack)> done;
  };
  const double* clock_;
  std::vector<Owed> owed_;
};

}  // namespace rehearse
