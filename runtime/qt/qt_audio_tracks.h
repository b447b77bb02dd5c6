#pragma once
// Decoding a video's sound track whole with Qt Multimedia's audio decoder, asking for mono at
// the track rate; a backend that keeps its own rate or channels is mixed down here and the
// clip says its rate. Results go through the pending callbacks, between frames.
#include <memory>
#include <vector>

#include "platform/audio_track.h"

namespace rehearse {

class PendingCallbacks;

class QtTlsTrust;

class QtAudioTracks : public AudioTrackDecoder {
 public:
  QtAudioTracks(PendingCallbacks& pending, QtTlsTrust& trust);
  ~QtAudioTracks() override;
  void decode(const std::string& url, std::function<void(DecodedTrack)> done) override;

  struct Decoding;

 private:
  PendingCallbacks& pending_;
  QtTlsTrust& trust_;
  std::vector<std::unique_ptr<Decoding>> running_;
};

}  // namespace rehearse
