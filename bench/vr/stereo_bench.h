#pragma once
// What both stereo-frame benchmarks share, so their figures compare: the room on the
// simulated runtime with the app's generated pictures, the head's path over the frames, the
// virtual display, and the figures in one form.
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/nodes3d.h"
#include "runtime/qt/qt_resources.h"
#include "runtime/sim/harness.h"
#include "vr/vr_components.h"

namespace rehearse {

// The phone window in landscape: 860 x 396 logical pixels at a device pixel ratio of 1.
constexpr int benchWidth = 860, benchHeight = 396;
constexpr float benchEyeSeparation = 0.064f;
// The first frames upload the textures and are not counted.
constexpr int warmUpFrames = 30;

// Without a display the program runs itself again under xvfb-run; returns with a display.
inline void runWithDisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") || std::getenv("REHEARSE_BENCH_UNDER_XVFB")) return;
  setenv("REHEARSE_BENCH_UNDER_XVFB", "1", 1);
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::perror("xvfb-run");
  std::exit(1);
}

struct BenchRoom {
  SimHarness h{BENCH_SCENES};
  QtResources pictures{{.pictures = REHEARSE_PICTURES_DIR}};  // the room plays no sound or video

  // Empty, or why the room did not load.
  std::string load() {
    h.platform().resources = &pictures;
    registerVrComponents(h.registry());
    std::string error = h.load("SpeakingRoom");
    if (error.empty()) h.frame();
    return error;
  }
  // The head looks about the room, left and right, up and down, then the engine's frame.
  Transform& turnHead(int frame) {
    h.xr().look(float(40 * std::sin(frame * 0.02)), float(15 * std::sin(frame * 0.013)));
    auto& camera = h.component<Transform>("Main Camera");
    camera.localEulerAngles = h.xr().view().headRotation;
    h.frame();
    return camera;
  }
};

inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// VmRSS of this process in MB, 0 when /proc does not say.
inline double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

// The times of one run: frame i took from `start` to `end` and drew `image`. The start-up
// is from the process's start to the end of the first frame; the last frame is saved when
// REHEARSE_BENCH_SCREENSHOT names a file, to see what was measured.
class FrameTimes {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameTimes(int frames) : frames_(frames) {}
  int total() const { return frames_ + warmUpFrames; }

  void add(int i, Clock::time_point start, Clock::time_point end, const QImage& image) {
    if (i == 0) startup_ = std::chrono::duration<double>(end - started_).count();
    const char* shot = std::getenv("REHEARSE_BENCH_SCREENSHOT");
    if (shot && i == total() - 1) image.save(shot);
    if (i >= warmUpFrames)
      ms_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }

  void print(const char* renderer) const {
    const char* display = std::getenv("REHEARSE_BENCH_UNDER_XVFB") ? "virtual display" : "display";
    std::printf(
        "stereo frame %dx%d, %zu frames (%s, %s): p50 %.2f ms  p95 %.2f ms  max %.2f ms; "
        "start to first frame %.2f s, resident %.0f MB\n",
        benchWidth, benchHeight, ms_.size(), renderer, display, percentile(ms_, 0.5),
        percentile(ms_, 0.95), *std::max_element(ms_.begin(), ms_.end()), startup_,
        residentMegabytes());
  }

 private:
  // Made first thing in main, so the start-up counts Qt's and the room's set-up.
  Clock::time_point started_ = Clock::now();
  int frames_;
  double startup_ = 0;
  std::vector<double> ms_;
};

}  // namespace rehearse
