// The panorama turns with the room, as the window's renderer draws it: a room recentred for a
// head turned by some angle, seen from that head, is the picture of the unturned room seen
// straight ahead.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/nodes3d.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/gl_scene_renderer.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_xr.h"
#include "runtime/qt/qt_resources.h"
#include "runtime/qt/scene_view.h"
#include "runtime/sim/harness.h"
#include "vr/recentering.h"
#include "vr/vr_components.h"

namespace rehearse {
namespace {

constexpr int width = 320, height = 240;

// What the camera sees once the room has been recentred for a head turned by `headYaw`.
QImage recentredView(GlSceneRenderer& renderer, float headYaw) {
  SimHarness h{QT_SCENE_DIR};
  QtResources pictures{{.pictures = REHEARSE_PICTURES_DIR}};
  h.platform().resources = &pictures;
  registerVrComponents(h.registry());
  EXPECT_EQ(h.load("RecentredRoom"), "");
  h.component<Transform>("Main Camera").localEulerAngles = {0, headYaw, 0};
  h.component<RecenterVRScene>("Main Camera").doRecenter();
  h.advance(3.5);
  EXPECT_NEAR(std::remainder(yaw(h.object("Environment")) - headYaw, 360.0f), 0, 0.5);
  return renderer.render(SceneFrame::collect(h.runtime(), width, height, false, 0), width, height);
}

// Mean difference of the colour channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column) {
      QRgb p = x.pixel(column, row), q = y.pixel(column, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * x.width() * x.height());
}

TEST(RecentringPicture, TheRoomAndItsPanoramaTurnTogether) {
  GlSceneRenderer renderer;
  QImage ahead = recentredView(renderer, 0);
  ASSERT_FALSE(ahead.isNull()) << "nothing was drawn (no OpenGL?)";
  for (float headYaw : {40.0f, -50.0f, 120.0f}) {
    SCOPED_TRACE(headYaw);
    QImage turned = recentredView(renderer, headYaw);
    // Only the edges of the meshes may differ by a pixel.
    EXPECT_LT(meanDifference(ahead, turned), 2.0);
  }
  // The measure tells pictures apart: the panorama alone turned by 10 degrees is not the same.
  SimHarness h{QT_SCENE_DIR};
  QtResources pictures{{.pictures = REHEARSE_PICTURES_DIR}};
  h.platform().resources = &pictures;
  registerVrComponents(h.registry());
  ASSERT_EQ(h.load("RecentredRoom"), "");
  h.component<Skybox>("Main Camera").setFloat("_Rotation", 10);
  h.frame();
  QImage skyTurned = renderer.render(SceneFrame::collect(h.runtime(), width, height, false, 0), width, height);
  EXPECT_GT(meanDifference(ahead, skyTurned), 4.0);
}

// The next visit recentres for where the user looks then; a head kept from the last visit would
// be taken as looking that way.
TEST(DesktopViewer, ANewVisitStartsFacingAhead) {
  PendingCallbacks pending;
  CanvasGeometry screen;
  QtXr xr(pending, std::filesystem::temp_directory_path(), screen);
  xr.initializeLoader([] {});
  pending.drain();
  xr.startSubsystems();
  xr.setHead(50, 10);
  EXPECT_FLOAT_EQ(xr.view().headRotation.y, 50);
  xr.stopSubsystems();
  xr.deinitializeLoader();
  xr.initializeLoader([] {});
  pending.drain();
  xr.startSubsystems();
  EXPECT_FLOAT_EQ(xr.view().headRotation.y, 0);
  EXPECT_FLOAT_EQ(xr.view().headRotation.x, 0);
}

}  // namespace
}  // namespace rehearse

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
