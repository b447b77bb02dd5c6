// Entering and leaving VR: the entry sequence, the overlay's buttons and every exit route.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vr/vr_mode_controller.h"
#include "vr_fixture.h"

namespace rehearse {
namespace {

using ::testing::ElementsAre;

class VrMode : public VrFixture {};

TEST_F(VrMode, StartingTheSceneBringsXrUpAndTheScreenOnAtFullBrightness) {
  enter("PSVRScene");
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize", "start"));
  for (const char* line : {"Initializing XR...", "XR initialized.", "Starting XR...", "XR started."})
    EXPECT_TRUE(h.logged(line)) << line;
  EXPECT_TRUE(h.component<VrModeController2>("VR").isVrModeEnabled());
  EXPECT_TRUE(h.device().keepAwake);
  EXPECT_EQ(h.device().screenBrightness, 1.0f);
}

TEST_F(VrMode, FirstUseWithoutSavedViewerParametersAsksForTheScanBeforeXrStarts) {
  h.xr().savedParameters = false;
  enter("PSVRScene");
  EXPECT_THAT(h.xr().calls, ElementsAre("scan", "initialize", "start"));
}

TEST_F(VrMode, NewViewerParametersAreReloadedAtEntry) {
  h.xr().newParameters = true;
  enter("PSVRScene");
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize", "reload", "start"));
}

TEST_F(VrMode, TheGearAsksForAScanAndTheSceneRunsOn) {
  enter("PSVRScene");
  int updates = h.xr().screenUpdates;
  h.xr().pressGear();
  h.frame();
  h.frame();
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize", "start", "scan"));
  EXPECT_TRUE(loaded("PSVRScene"));
  EXPECT_TRUE(h.xr().subsystemsRunning());
  EXPECT_EQ(h.xr().screenUpdates, updates + 2);
}

TEST_F(VrMode, TheCloseButtonInThePublicSpeakingSceneEndsItsPracticeStopsXrAndUnloadsIt) {
  enter("PSVRScene");
  h.xr().pressClose();
  h.frame();
  // Portrait first, then the clean-up while XR still runs, then XR off.
  EXPECT_THAT(journal, ElementsAre("PSVREvents.endVR portrait xr-on"));
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize", "start", "stop", "deinitialize"));
  // The interpreting scene is asked to go too; it is not there, and nothing else is disturbed.
  EXPECT_FALSE(loaded("PSVRScene"));
  EXPECT_TRUE(loaded("Home"));
  h.frame();
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize", "start", "stop", "deinitialize"));
}

// Each route is called the way the scene controllers call it; the close button takes the
// first route from inside the frame (above). The unloads are carried out at the frame's end,
// so the camera is looked at before that.
TEST_F(VrMode, EveryExitLeavesTheCameraScreenAndScenesAsThePanelsNeedThem) {
  struct Case {
    const char* what;
    const char* object;  // of the controller
    void (VrModeControllerBase::*exit)();
    std::vector<std::string> left;  // the VR scenes still loaded afterwards
  };
  const Case cases[] = {
      {"ExitVR of VrModeController2", "VR", &VrModeControllerBase::ExitVR, {}},
      {"ExitVR2 of VrModeController2", "VR", &VrModeControllerBase::ExitVR2, {"InterpretationVRiOSScene"}},
      {"ExitVR of VrModeController", "EventSystems", &VrModeControllerBase::ExitVR, {"PSVRScene"}},
      {"ExitVR2 of VrModeController", "EventSystems", &VrModeControllerBase::ExitVR2, {"InterpretationVRiOSScene"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.device().screen = ScreenOrientation::LandscapeLeft;
    h.device().screenBrightness = 0.3f;
    enter("PSVRScene");
    enter("InterpretationVRiOSScene");
    auto& controller = *h.object(c.object).getComponent<VrModeControllerBase>();
    ASSERT_TRUE(controller.mainCamera());
    Camera& camera = *controller.mainCamera();
    h.xr().pose.fieldOfView = 95;
    h.xr().pose.eyeAspect = 0.9f;
    h.frame();
    ASSERT_EQ(camera.aspect(), 0.9f) << "the lenses set the camera while XR runs";

    (controller.*c.exit)();
    EXPECT_EQ(camera.fieldOfView, 60);
    EXPECT_EQ(camera.aspect(), 0) << "its default aspect";
    EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
    EXPECT_EQ(h.device().screenBrightness, 1.0f);
    EXPECT_TRUE(h.device().keepAwake);
    EXPECT_FALSE(h.xr().subsystemsRunning());
    h.frame();
    std::vector<std::string> left;
    for (const char* scene : {"PSVRScene", "InterpretationVRiOSScene"})
      if (loaded(scene)) left.push_back(scene);
    EXPECT_EQ(left, c.left);
    h.runtime().unloadScene("PSVRScene");
    h.runtime().unloadScene("InterpretationVRiOSScene");
    h.frame();
  }
}

TEST_F(VrMode, VrModeControllerEndsWhicheverSceneControllerItsObjectCarries) {
  enter("InterpretationVRiOSScene");
  h.component<VrModeController>("EventSystems").ExitVR();
  EXPECT_THAT(journal, ElementsAre("InterpretingVREvents.endVR portrait xr-on"));
}

TEST_F(VrMode, AFailedInitialisationIsLoggedAndTheOverlayIsNotPolled) {
  h.xr().initializeSucceeds = false;
  enter("PSVRScene");
  bool failureLogged = false;
  for (auto& line : h.log())
    if (line.text == "Initializing XR Failed.") failureLogged = line.level == LogLevel::Error;
  EXPECT_TRUE(failureLogged);
  EXPECT_FALSE(h.logged("XR initialized."));
  EXPECT_FALSE(h.component<VrModeController2>("VR").isVrModeEnabled());
  h.xr().pressClose();
  h.xr().pressGear();
  h.frame();
  EXPECT_THAT(h.xr().calls, ElementsAre("initialize"));
  EXPECT_EQ(h.xr().screenUpdates, 0);
  EXPECT_TRUE(loaded("PSVRScene"));
  EXPECT_TRUE(journal.empty());

  // The scene's own exit still leads out the one way.
  h.component<VrModeController2>("VR").ExitVR2();
  h.frame();
  EXPECT_THAT(journal, ElementsAre("PSVREvents.endVR portrait"));
  EXPECT_FALSE(loaded("PSVRScene"));
}

}  // namespace
}  // namespace rehearse
