// Recentering the room on the user and the gaze pointer, on the public speaking stand-in
// (no interpreting controller) and the interpreting one (with "EventSystems").
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/nodes3d.h"
#include "vr/camera_pointer.h"
#include "vr/recentering.h"
#include "vr_fixture.h"

namespace rehearse {
namespace {

using ::testing::ElementsAre;

class Recentering : public VrFixture {
 protected:
  // Puts the anchor at `degrees` of yaw from straight ahead, inside an environment that is
  // already turned by `environmentYaw`.
  void placeAnchor(const std::string& room, float degrees, float environmentYaw) {
    h.component<Transform>(room).localEulerAngles = {0, environmentYaw, 0};
    float local = (degrees - environmentYaw) * 3.14159265f / 180;
    h.component<Transform>(room + "/anchor").localPosition = {10 * std::sin(local), 0, 10 * std::cos(local)};
  }
  float panoramaRotation(const std::string& camera) { return h.component<Skybox>(camera).getFloat("_Rotation"); }
  float environmentYaw(const std::string& room) { return yaw(h.object(room)); }
};

TEST_F(Recentering, AUserFacingTheAnchorKeepsTheRoomAndThePanoramaFollowsItsYaw) {
  enter("InterpretationVRiOSScene");
  placeAnchor("Room", 0, 30);
  h.advance(3.1);
  EXPECT_NEAR(environmentYaw("Room"), 30, 1e-3);
  // rotation (180) minus the environment's yaw.
  EXPECT_NEAR(panoramaRotation("Interpreting Camera"), 150, 1e-3);
  EXPECT_TRUE(h.logged("0"));
}

TEST_F(Recentering, TheRoomTurnsUntilTheAnchorIsWhereTheUserLooks) {
  struct Case {
    float anchor, headYaw;
  };
  // Up to 90 degrees to the right or 180 to the left; further right the unsigned angle sends
  // the second turn the wrong way.
  const Case cases[] = {{40, 0}, {-40, 0}, {-170, 0}, {0, 90}, {10, -60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.anchor) + " with the head at " + std::to_string(c.headYaw));
    enter("PSVRScene");
    placeAnchor("Environment", c.anchor, 0);
    h.xr().look(c.headYaw, 0);
    h.advance(3.1);
    auto& view = h.component<Transform>("Main Camera");
    EXPECT_NEAR(angleToAnchor(view, h.object("Environment/anchor")), 0, 0.01);
    EXPECT_NEAR(std::remainder(panoramaRotation("Main Camera") + environmentYaw("Environment"), 360), 0, 1e-3);
    h.runtime().unloadScene("PSVRScene");
    h.frame();
  }
}

TEST_F(Recentering, ATurnToPortraitAndBackRecentersSoonAndSendsTheOneCallback) {
  enter("InterpretationVRiOSScene");  // doRecenter at start: 3 s
  h.advance(1.0);
  h.device().orientation = DeviceOrientation::Portrait;
  h.frame();
  h.device().orientation = DeviceOrientation::LandscapeLeft;
  h.advance(0.05);
  EXPECT_TRUE(journal.empty());
  h.advance(0.1);
  EXPECT_THAT(journal, ElementsAre("InterpretingVREvents.recentered"));

  // The 3 s one that follows only realigns.
  placeAnchor("Room", 50, environmentYaw("Room"));
  h.advance(2.0);
  EXPECT_THAT(journal, ElementsAre("InterpretingVREvents.recentered"));
  EXPECT_EQ(h.component<RecenterVRScene>("Interpreting Camera").callback, 1);
  EXPECT_NEAR(angleToAnchor(h.component<Transform>("Interpreting Camera"), h.object("Room/anchor")), 0, 0.01);
}

TEST_F(Recentering, WithoutAnInterpretingControllerOnEventSystemsThereIsNoCallback) {
  enter("PSVRScene");
  placeAnchor("Environment", 40, 0);
  h.advance(3.1);
  EXPECT_NEAR(environmentYaw("Environment"), 320, 1e-3);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(h.component<RecenterVRScene>("Main Camera").callback, 0);
}

class GazePointer : public VrFixture {
 protected:
  void SetUp() override {
    VrFixture::SetUp();
    enter("PSVRScene");
  }
  Transform& cursor() { return h.component<Transform>("Main Camera/cursor"); }
  // buttonA is ahead and below, buttonB just to its right; straight ahead is nothing.
  static float degrees(float radians) { return radians * 180 / 3.14159265f; }
  void lookAtA() { h.xr().look(0, degrees(std::atan2(2.0f, 3.0f))); }
  void lookAtB() { h.xr().look(degrees(std::atan2(1.0f, 3.0f)), degrees(std::asin(2 / std::sqrt(14.0f)))); }
  void lookAway() { h.xr().look(0, 0); }
};

TEST_F(GazePointer, TheCursorRestsOnTheButtonAndGrowsOnePercentAFrameToTwiceItsSize) {
  lookAtA();
  h.frame();
  EXPECT_THAT(journal, ElementsAre("buttonA enter"));
  EXPECT_NEAR(cursor().localPosition.z, 2.95f * std::sqrt(13.0f) / 3, 1e-4);  // the front face
  EXPECT_TRUE(h.component<CameraPointer>("Main Camera").hittingObject);
  float size = cursor().localScale.x;
  EXPECT_NEAR(size, 0.101f, 1e-6);
  h.frame();
  EXPECT_NEAR(cursor().localScale.x, size * 1.01f, 1e-6);
  h.advance(2.0);
  // 1.01^69 is the last step under 2.
  EXPECT_NEAR(cursor().localScale.x, 0.1f * std::pow(1.01f, 69), 1e-4);
  EXPECT_EQ(cursor().localScale.y, cursor().localScale.x);
  EXPECT_THAT(journal, ElementsAre("buttonA enter"));

  lookAway();
  h.frame();
  EXPECT_EQ(cursor().localScale.x, 0.1f);
  EXPECT_EQ(cursor().localPosition.z, 5);
  EXPECT_THAT(journal, ElementsAre("buttonA enter", "buttonA exit"));
}

TEST_F(GazePointer, ATriggerClicksWhatTheGazeRestsOnAndNothingElse) {
  lookAway();
  h.frame();
  h.xr().pullTrigger();
  h.frame();
  EXPECT_TRUE(journal.empty());

  lookAtB();
  h.frame();
  h.xr().pullTrigger();
  h.frame();
  h.frame();
  EXPECT_THAT(journal, ElementsAre("buttonB enter", "buttonB click"));
}

TEST_F(GazePointer, MovingStraightBetweenButtonsLeavesTheFirstBeforeEnteringTheSecond) {
  lookAtA();
  h.frame();
  lookAtB();
  h.frame();
  EXPECT_THAT(journal, ElementsAre("buttonA enter", "buttonA exit", "buttonB enter"));
}

TEST_F(GazePointer, AButtonThatGoesWhileLookedAtHearsNothingMore) {
  lookAtA();
  h.frame();
  h.runtime().destroy(h.object("buttonA"));
  h.frame();
  h.frame();
  EXPECT_THAT(journal, ElementsAre("buttonA enter"));
  EXPECT_FALSE(h.component<CameraPointer>("Main Camera").hittingObject);
}

}  // namespace
}  // namespace rehearse
