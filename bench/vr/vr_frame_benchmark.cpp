// bench-vr-frame [FRAMES]: the time to draw one stereo frame of a room like the public
// speaking scene (panorama, two monitors with slides, buttons, labels in two scripts) at the
// phone window's landscape size, with the head turning: the scene walk, the OpenGL draw and
// the read-back the window paints from. Prints p50/p95 in milliseconds, the start-up time to
// the first frame and the resident memory. Runs itself under xvfb-run when there is no
// display. bench-vr-frame-quick3d measures the same room drawn by Qt Quick 3D.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/vr/stereo_bench.h"
#include "runtime/qt/gl_scene_renderer.h"
#include "runtime/qt/scene_view.h"

using namespace rehearse;

int main(int argc, char** argv) {
  FrameTimes times(argc > 1 ? std::atoi(argv[1]) : 600);
  runWithDisplay(argc, argv);
  QGuiApplication app(argc, argv);
  BenchRoom room;
  if (auto error = room.load(); !error.empty()) {
    std::fprintf(stderr, "bench-vr-frame: %s\n", error.c_str());
    return 1;
  }
  GlSceneRenderer renderer;
  for (int i = 0; i < times.total(); ++i) {
    room.turnHead(i);
    auto start = std::chrono::steady_clock::now();
    SceneFrame frame =
        SceneFrame::collect(room.h.runtime(), benchWidth, benchHeight, true, benchEyeSeparation);
    QImage image = renderer.render(frame, benchWidth, benchHeight);
    auto end = std::chrono::steady_clock::now();
    if (image.isNull()) {
      std::fprintf(stderr, "bench-vr-frame: nothing was drawn (no OpenGL?)\n");
      return 1;
    }
    times.add(i, start, end, image);
  }
  times.print("OpenGL");
  return 0;
}
