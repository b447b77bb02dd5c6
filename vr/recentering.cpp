/*
 * Turns an environment about the vertical axis until its anchor lies in the camera's view
 * direction, then counter-rotates the panorama to match. Both components share turnToAnchor, which
 * works from an unsigned angle and so has to try one direction and correct itself. RecenterVRScene
 * does this after a delay, on request or when the phone turns to portrait, while TestEvents does
 * it at once and repeats the correction.
 */
#include "vr/recentering.h"

#include <sstream>

#include "engine/log.h"
#include "engine/messages.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"

namespace rehearse {

float angleToAnchor(const Transform& camera, const Object& anchor) {
  return angleBetween(camera.forward(), localToWorld(anchor).t);
}

float yaw(const Object& environment) {
  auto* t = environment.getComponent<Transform>();
  return t ? t->eulerAngles().y : 0;
}

void setYaw(Object& environment, float degrees) {
  if (auto* t = environment.getComponent<Transform>()) t->setEulerAngles({0, degrees, 0});
}

namespace {

void logAngle(float degrees) {
  std::ostringstream line;
  line << degrees;
  log::info(line.str());
}

// Turns the environment by the angle to the anchor, then back past the start when that moved
// the anchor away (the angle has no sign).
void turnToAnchor(const Transform& camera, const Object& anchor, Object& environment) {
  // With everything level, a yaw of 10 and an angle of 30 first give 40. If that was the right way
  // the angle is now 0 and the turn stands. If it was the wrong way the angle has grown to 60, and
  // 40 - 60 = -20 is the start turned 30 the other way.
  setYaw(environment, yaw(environment) + angleToAnchor(camera, anchor));
  float a2 = angleToAnchor(camera, anchor);
  logAngle(a2);
  if (a2 > 0) setYaw(environment, yaw(environment) - a2);
}

bool portrait(DeviceOrientation o) {
  return o == DeviceOrientation::Portrait || o == DeviceOrientation::PortraitUpsideDown;
}

}  // namespace

// ---- RecenterVRScene ----------------------------------------------------------------------

void RecenterVRScene::doRecenter() { start(recenter(3)); }

void RecenterVRScene::onUpdate() {
  DeviceOrientation now = runtime().platform().device->deviceOrientation();
  // Only a change of orientation counts, so holding the phone in portrait does not recenter every
  // frame. The first reading is compared with Unknown, so a phone already upright recenters once.
  if (now == lastOrientation) return;
  if (portrait(now)) start(recenter(0.1));
  lastOrientation = now;
}

Step<> RecenterVRScene::recenter(double delay) {
  co_await wait(delay);
  auto* sky = getComponent<Skybox>();
  auto* camera = getComponent<Transform>();
  if (!camera || !anchor || !environment) {
    log::error(object().path() + ": RecenterVRScene needs a Transform, an anchor and an environment");
    co_return;
  }
  if (sky) sky->setFloat("_Rotation", rotation);
  turnToAnchor(*camera, *anchor, *environment);
  // The panorama takes the opposite sign of the yaw: a base rotation of 180 and a yaw of -20 give
  // 200.
  if (sky) sky->setFloat("_Rotation", rotation - yaw(*environment));
  if (callback > 0) co_return;
  Object* events = runtime().findObject("EventSystems");
  // Counted only when the call found its operation, so a recentering before the target exists
  // leaves the notice to a later one.
  if (events && callOperation(*events, "InterpretingVREvents", "recentered")) ++callback;
}

void RecenterVRScene::describe(ComponentTable<RecenterVRScene>& t) {
  t.field("anchor", &RecenterVRScene::anchor)
      .field("environment", &RecenterVRScene::environment)
      .field("rotation", &RecenterVRScene::rotation)
      .op("doRecenter", &RecenterVRScene::doRecenter);
}

// ---- TestEvents ---------------------------------------------------------------------------

void TestEvents::recenter() {
  Camera* camera = mainCamera(runtime());
  auto* view = camera ? camera->getComponent<Transform>() : nullptr;
  auto* sky = skybox ? skybox->getComponent<Skybox>() : nullptr;
  if (!view || !anchor || !environment) {
    log::error(object().path() + ": TestEvents needs a main camera, an anchor and an environment");
    return;
  }
  if (sky) sky->setFloat("_Rotation", 180);
  turnToAnchor(*view, *anchor, *environment);
  float a3 = angleToAnchor(*view, *anchor);
  // The limit of 10 rounds ends the loop even when the angle cannot come within 2 degrees, for
  // instance because the camera looks well above the anchor.
  for (int i = 0; a3 > 2 && i < 10; ++i) {
    setYaw(*environment, yaw(*environment) - a3);
    a3 = angleToAnchor(*view, *anchor);
  }
  if (sky) sky->setFloat("_Rotation", 180 - yaw(*environment));
}

void TestEvents::describe(ComponentTable<TestEvents>& t) {
  t.field("anchor", &TestEvents::anchor)
      .field("environment", &TestEvents::environment)
      .field("skybox", &TestEvents::skybox);
}

}  // namespace rehearse
