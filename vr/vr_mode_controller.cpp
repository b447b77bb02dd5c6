/*
 * Brings XR up when a VR scene starts, polls the viewer's overlay, and takes the phone back to
 * portrait on the way out. Start-up is asynchronous, so onUpdate idles until initialisation has
 * completed. The ExitVR variants and ExitVR2 all go through leaveVR and differ only in which scene
 * controllers they clean up and which scenes they unload.
 */
#include "vr/vr_mode_controller.h"

#include "core/xr_shutdown.h"
#include "engine/log.h"
#include "engine/messages.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "platform/device.h"
#include "platform/xr.h"

namespace rehearse {

XrRuntime& VrModeControllerBase::xr() const { return *runtime().platform().xr; }

bool VrModeControllerBase::isVrModeEnabled() const { return xr().initializationComplete(); }

// Brightness and sleep stay as set here after the exit: the panel scenes keep the screen
// awake too.
void VrModeControllerBase::onStart() {
  _mainCamera = rehearse::mainCamera(runtime());
  Device& device = *runtime().platform().device;
  device.setKeepAwake(true);
  device.setBrightness(1);
  // With no viewer parameters saved, the scan is requested before XR is started.
  if (!xr().hasSavedDeviceParameters()) xr().scanDeviceParameters();
  EnterVR();
}

void VrModeControllerBase::EnterVR() {
  start(StartXR());
  if (xr().hasNewDeviceParameters()) xr().reloadDeviceParameters();
}

Step<> VrModeControllerBase::StartXR() {
  log::info("Initializing XR...");
  Completion<bool> initialized;
  xr().initializeLoader([initialized]() mutable { initialized.complete(true); });
  co_await initialized;
  // The completion says only that the attempt has ended; an active loader is what shows that it
  // succeeded. Without one the subsystems must not be started.
  if (!xr().hasActiveLoader()) {
    log::error("Initializing XR Failed.");
    co_return;
  }
  log::info("XR initialized.");
  log::info("Starting XR...");
  xr().startSubsystems();
  log::info("XR started.");
}

void VrModeControllerBase::onUpdate() {
  if (!isVrModeEnabled()) return;
  if (xr().closeButtonPressed()) ExitVR();
  if (xr().gearButtonPressed()) xr().scanDeviceParameters();
  xr().updateScreenParameters();
}

void VrModeControllerBase::StopXR() {
  switchXrOff(xr());
  if (_mainCamera) {
    _mainCamera->resetAspect();
    _mainCamera->fieldOfView = _defaultFieldOfView;
  }
}

void VrModeControllerBase::leaveVR(std::initializer_list<std::string_view> cleanUps, std::string_view required,
                                   std::initializer_list<std::string> unloads) {
  runtime().platform().device->setScreenOrientation(ScreenOrientation::Portrait);
  // An empty name means that nothing is required: VrModeController lists two controllers and
  // accepts the absence of either. Otherwise only a successful endVR call on the named type
  // counts.
  bool requiredFound = required.empty();
  for (std::string_view type : cleanUps)
    if (callOperation(object(), type, "endVR") && type == required) requiredFound = true;
  // A scene put together wrongly still leaves VR; it only lacks its clean-up.
  if (!requiredFound) log::error(object().path() + " carries no " + std::string(required) + " to end VR");
  // Comes after the clean-ups and before the unloading, while the camera it resets still exists.
  StopXR();
  // Unloading a scene that is not open does nothing.
  for (const std::string& scene : unloads) runtime().unloadScene(scene);
}

std::string VrModeControllerBase::interpretingScene() const {
  return runtime().platform().device->platformKind() == PlatformKind::Android ? "InterpretationVRScene"
                                                                               : "InterpretationVRiOSScene";
}

// The way out that PSVREvents takes after storing its exit action; it unloads the speaking scene
// only, whichever controller carries it.
void VrModeControllerBase::ExitVR2() { leaveVR({"PSVREvents"}, "PSVREvents", {"PSVRScene"}); }

void VrModeController::ExitVR() {
  leaveVR({"InterpretingVREvents", "PSVREvents"}, {}, {interpretingScene()});
}

// Names both VR scenes, since unloading the one that is not open has no effect.
void VrModeController2::ExitVR() {
  leaveVR({"PSVREvents"}, "PSVREvents", {"PSVRScene", interpretingScene()});
}

void VrModeController::describe(ComponentTable<VrModeController>& t) {
  t.op("ExitVR", &VrModeController::ExitVR).op("ExitVR2", &VrModeController::ExitVR2);
}

void VrModeController2::describe(ComponentTable<VrModeController2>& t) {
  t.op("ExitVR", &VrModeController2::ExitVR).op("ExitVR2", &VrModeController2::ExitVR2);
}

}  // namespace rehearse
