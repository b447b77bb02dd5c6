// The app's VR demo scene on its own: XR up, the room recentered, the monitor worked by gaze
// and trigger, and the video surface playing the shipped clip.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/gaze_button.h"
#include "engine/nodes3d.h"
#include "runtime/sim/harness.h"
#include "vr/camera_pointer.h"
#include "vr/vr_components.h"

namespace rehearse {
namespace {

class VrDemoScene : public ::testing::Test {
 protected:
  void SetUp() override {
    registerVrComponents(h.registry());
    ASSERT_EQ(h.load("VRDemoScene"), "");
    h.advance(0.1);
  }
  // Where an object is, as the head angles that look at it.
  void lookAt(const std::string& path) {
    Vec3 p = h.component<Transform>(path).position();
    float yaw = std::atan2(p.x, p.z), pitch = std::atan2(-p.y, std::hypot(p.x, p.z));
    h.xr().look(yaw * 180 / 3.14159265f, pitch * 180 / 3.14159265f);
  }
  std::string pictureOn(const std::string& path) {
    auto texture = h.component<MeshRenderer>(path).material.texture(&h.resources());
    return texture ? texture->source : "";
  }
  std::string monitorPicture() { return pictureOn("Environment/monitor"); }
  SimHarness h;
};

TEST_F(VrDemoScene, StartsInVrFacingTheRoomWithThePanoramaTurned) {
  EXPECT_TRUE(h.xr().subsystemsRunning());
  auto& sky = h.component<Skybox>("Main Camera");
  EXPECT_EQ(sky.material().name, "pano/I1");
  EXPECT_NEAR(sky.getFloat("_Rotation"), 180, 1e-3);
  EXPECT_EQ(monitorPicture(), "slides/demo1");
  EXPECT_FALSE(h.component<TextMesh>("Environment/title").text.empty());
}

TEST_F(VrDemoScene, LookingAtAButtonAndTriggeringChangesTheMonitor) {
  lookAt("Environment/buttonSecond");
  h.frame();
  EXPECT_EQ(h.component<CameraPointer>("Main Camera").gazedAtObject(), &h.object("Environment/buttonSecond"));
  EXPECT_TRUE(h.component<GazeButton>("Environment/buttonSecond").highlighted());
  h.xr().pullTrigger();
  h.frame();
  EXPECT_EQ(monitorPicture(), "slides/demo2");

  lookAt("Environment/buttonFirst");
  h.frame();
  EXPECT_FALSE(h.component<GazeButton>("Environment/buttonSecond").highlighted());
  h.xr().pullTrigger();
  h.frame();
  EXPECT_EQ(monitorPicture(), "slides/demo1");
}

TEST_F(VrDemoScene, TheVideoSurfacePlaysTheShippedClipOverAndOver) {
  const std::string clip = "sim-video:videos/demo";
  EXPECT_TRUE(pictureOn("Environment/videoScreen").starts_with(clip + "#"));
  std::string shown = pictureOn("Environment/videoScreen");
  h.advance(0.5);
  EXPECT_NE(pictureOn("Environment/videoScreen"), shown);
  // The simulated clip lasts 10 s; past its end it plays from the start again.
  h.advance(10);
  EXPECT_TRUE(h.video().player("videoPlayer")->isPlaying());
  EXPECT_TRUE(pictureOn("Environment/videoScreen").starts_with(clip + "#"));
}

TEST_F(VrDemoScene, TheCloseButtonLeavesVrAndKeepsTheSceneFlat) {
  h.xr().pressClose();
  h.frame();
  h.frame();
  EXPECT_FALSE(h.xr().subsystemsRunning());
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
  EXPECT_NE(h.runtime().scene("VRDemoScene"), nullptr);
}

}  // namespace
}  // namespace rehearse
