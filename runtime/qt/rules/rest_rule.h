#pragma once
// When the frame loop may sleep. Each frame ends with the seconds until something is known
// to need the next one (0: the next refresh; infinity: only an outside event: an input, a
// reply, a media event); the loop sleeps that long once the frames have been quiet for a
// while: the engine and the platform had nothing pending and nothing new was painted. The
// quiet frames let a per-frame poll that reads another component's latest change run once
// more before the loop sleeps.
//
// Across a sleep the engine's clock moves by the real time slept, so a timed wait ends when
// it would have had the frames gone on; only a stall (a slow frame, a debugger) is cut short,
// as before.
#include <algorithm>

namespace rehearse {

class RestRule {
 public:
  static constexpr int quietFrames = 2;

  // Seconds to sleep after a frame that needs its next one `wait` seconds from now and did
  // or did not paint; 0 keeps the frames at the refresh rate.
  double after(double wait, bool painted) {
    if (wait <= 0 || painted) {
      quiet_ = 0;
      return 0;
    }
    if (quiet_ < quietFrames) ++quiet_;
    return quiet_ >= quietFrames ? wait : 0;
  }

 private:
  int quiet_ = 0;
};

// The engine's step for a frame `sinceLast` seconds after the start of the one before, of
// which `slept` were a sleep of the loop.
inline double frameDelta(double sinceLast, double slept, double longestFrame) {
  return std::clamp(sinceLast - slept, 0.0, longestFrame) + std::max(slept, 0.0);
}

}  // namespace rehearse
