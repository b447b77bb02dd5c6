#pragma once
// The VR mode controllers of the VR scenes: XR comes up when the scene starts, the viewer's
// overlay is polled every frame, and every way out hands the phone back to the panel scene
// in one order: portrait, the scene controller's clean-up, XR off, the camera reset, the
// scene unloaded. VrModeController sits in the interpreting VR scenes, VrModeController2 in
// PSVRScene; they differ only in ExitVR.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Camera;
class XrRuntime;

class VrModeControllerBase : public Component {
 public:
  static constexpr float _defaultFieldOfView = 60;

  // _isVrModeEnabled: the XR loader's initialisation has completed.
  bool isVrModeEnabled() const;
  Camera* mainCamera() const { return _mainCamera; }

  virtual void ExitVR() = 0;
  void ExitVR2();

  void onStart() override;
  void onUpdate() override;

 protected:
  // `cleanUps`: scene controllers whose endVR runs, in order, if the object carries them;
  // `required` names the one it must carry.
  void leaveVR(std::initializer_list<std::string_view> cleanUps, std::string_view required,
               std::initializer_list<std::string> unloads);
  // The interpreting VR scene of this platform.
  std::string interpretingScene() const;

 private:
  void EnterVR();
  Step<> StartXR();
  void StopXR();
  XrRuntime& xr() const;

  Camera* _mainCamera = nullptr;
};

class VrModeController : public VrModeControllerBase {
 public:
  void ExitVR() override;
  static void describe(ComponentTable<VrModeController>& t);
};

class VrModeController2 : public VrModeControllerBase {
 public:
  void ExitVR() override;
  static void describe(ComponentTable<VrModeController2>& t);
};

}  // namespace rehearse
