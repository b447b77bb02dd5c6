#pragma once
// Turning the room to the user. RecenterVRScene, on the main camera of the VR scenes, turns the
// environment about the vertical axis so that its anchor lies where the user looks, and the
// panorama with it: 3 s after the scene controller asks, and 0.1 s after each turn of the
// phone to portrait. Its first recentering tells the interpreting scene's controller, once.
// TestEvents recenters once at start, refining the turn until it is within 2 degrees.
#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/device.h"

namespace rehearse {

class Skybox;
class Transform;

class RecenterVRScene : public Component {
 public:
  Object* anchor = nullptr;
  Object* environment = nullptr;
  float rotation = 0;  // the panorama's base rotation, degrees
  DeviceOrientation lastOrientation = DeviceOrientation::Unknown;
  int callback = 0;

  void doRecenter();
  void onUpdate() override;
  static void describe(ComponentTable<RecenterVRScene>& t);

 private:
  Step<> recenter(double delay);
};

class TestEvents : public Component {
 public:
  Object* anchor = nullptr;
  Object* environment = nullptr;
  // The object that carries the panorama.
  Object* skybox = nullptr;

  void onStart() override { recenter(); }
  static void describe(ComponentTable<TestEvents>& t);

 private:
  void recenter();
};

// The angle between where the camera looks and the anchor seen from the world origin.
float angleToAnchor(const Transform& camera, const Object& anchor);
float yaw(const Object& environment);
// Only the rotation about the vertical axis is kept.
void setYaw(Object& environment, float degrees);

}  // namespace rehearse
