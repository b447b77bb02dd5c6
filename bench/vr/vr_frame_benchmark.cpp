// bench-vr-frame [FRAMES]: the time to draw one stereo frame of a room like the public
// speaking scene (panorama, two monitors with slides, buttons, labels in two scripts) at the
// phone window's landscape size, with the head turning: the scene walk, the OpenGL draw and
// the read-back the window paints from. Prints p50/p95 in milliseconds. Runs itself under
// xvfb-run when there is no display.
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/qt/gl_scene_renderer.h"
#include "runtime/qt/qt_resources.h"
#include "runtime/qt/scene_view.h"
#include "runtime/sim/harness.h"
#include "vr/vr_components.h"

using namespace rehearse;

namespace {

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("REHEARSE_BENCH_UNDER_XVFB")) {
    setenv("REHEARSE_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("bench-vr-frame: xvfb-run");
    return 1;
  }
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  QGuiApplication app(argc, argv);

  SimHarness h(BENCH_SCENES);
  QtResources pictures({.pictures = REHEARSE_PICTURES_DIR});  // the room plays no sound or video
  h.platform().resources = &pictures;
  registerVrComponents(h.registry());
  if (auto error = h.load("SpeakingRoom"); !error.empty()) {
    std::fprintf(stderr, "bench-vr-frame: %s\n", error.c_str());
    return 1;
  }
  h.frame();
  // The phone window in landscape: 860 x 396 logical pixels at a device pixel ratio of 1.
  const int width = 860, height = 396;
  GlSceneRenderer renderer;
  std::vector<double> ms;
  for (int i = 0; i < frames + 30; ++i) {
    h.xr().look(float(40 * std::sin(i * 0.02)), float(15 * std::sin(i * 0.013)));
    h.component<Transform>("Main Camera").localEulerAngles = h.xr().view().headRotation;
    h.frame();
    auto start = std::chrono::steady_clock::now();
    SceneFrame frame = SceneFrame::collect(h.runtime(), width, height, true, 0.064f);
    QImage image = renderer.render(frame, width, height);
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (image.isNull()) {
      std::fprintf(stderr, "bench-vr-frame: nothing was drawn (no OpenGL?)\n");
      return 1;
    }
    if (i >= 30) ms.push_back(elapsed);  // the first frames upload the textures
  }
  std::printf("stereo frame %dx%d, %zu frames (OpenGL, %s): p50 %.2f ms  p95 %.2f ms  max %.2f ms\n", width, height,
              ms.size(), std::getenv("REHEARSE_BENCH_UNDER_XVFB") ? "virtual display" : "display", percentile(ms, 0.5),
              percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
  return 0;
}
