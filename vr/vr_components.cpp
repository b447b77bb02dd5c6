/*
 * Registers the VR components with the registry, pairing each scene name with the describe
 * function that lists its fields and operations.
 */
#include "vr/vr_components.h"

#include "engine/component_type.h"
#include "vr/camera_pointer.h"
#include "vr/interpreting_vr_events.h"
#include "vr/ps_vr_events.h"
#include "vr/recentering.h"
#include "vr/vr_mode_controller.h"

namespace rehearse {

void registerVrComponents(ComponentRegistry& registry) {
  registry.add<VrModeController>("VrModeController", &VrModeController::describe);
  registry.add<VrModeController2>("VrModeController2", &VrModeController2::describe);
  registry.add<RecenterVRScene>("RecenterVRScene", &RecenterVRScene::describe);
  registry.add<TestEvents>("TestEvents", &TestEvents::describe);
  registry.add<CameraPointer>("CameraPointer", &CameraPointer::describe);
  // This name and PSVREvents are also spelled out as strings in callOperation calls, so a change
  // here must be made there too.
  registry.add<InterpretingVREvents>("InterpretingVREvents", &InterpretingVREvents::describe);
  registry.add<PSVREvents>("PSVREvents", &PSVREvents::describe);
}

}  // namespace rehearse
