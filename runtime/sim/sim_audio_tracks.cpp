/*
 * Answers decode requests from a table once the virtual clock reaches their due time: asked at 2.0
 * with a delay of 0.5, a result is due at 2.5.
 */
#include "runtime/sim/sim_audio_tracks.h"

namespace rehearse {

void SimAudioTracks::decode(const std::string& url, std::function<void(DecodedTrack)> done) {
  requests.push_back(url);
  auto it = tracks.find(url);
  SimTrack track = it != tracks.end() ? it->second : SimTrack{};
  DecodedTrack result{track.clip, track.clip ? "" : track.error};
  owed_.push_back({*clock_ + track.delay, std::move(result), std::move(done)});
}

void SimAudioTracks::deliver() {
  // Collected first, because a callback may call decode and change owed_.
  std::vector<Owed> due;
  std::erase_if(owed_, [&](Owed& o) {
    if (o.at > *clock_) return false;
    due.push_back(std::move(o));
    return true;
  });
  for (Owed& o : due) o.done(std::move(o.track));
}

}  // namespace rehearse
