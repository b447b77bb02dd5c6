/*
 * Moves the panel in panelPreVR out at start and in or out on request, and starts the change to
 * the VR scene once the microphone check passes.
 */
#include "speaking/ps_pre_vr_events.h"

#include "ui_kit/panels.h"
#include "interpreting/pre_vr_events.h"

namespace rehearse {

void PSPreVREvents::onStart() { moveOut(panelPreVR); }

void PSPreVREvents::startMoveIn() { showPreVRPanel(panelPreVR); }

void PSPreVREvents::startMoveOut() { moveOut(panelPreVR); }

// One scene for every platform; only the order of turning and loading differs.
void PSPreVREvents::GoPSVRScene() {
  // The check also gets the panel's message line; when it returns false, the tap ends here and no
  // scene change is started.
  if (!microphoneReadyForVR(runtime(), message)) return;
  start(goVRScene(panelPreVR, "PSVRScene", "PSVRScene", runtime()));
}

void PSPreVREvents::describe(ComponentTable<PSPreVREvents>& t) {
  t.field("panelPreVR", &PSPreVREvents::panelPreVR)
      .field("message", &PSPreVREvents::message)
      .op("startMoveIn", &PSPreVREvents::startMoveIn)
      .op("startMoveOut", &PSPreVREvents::startMoveOut)
      .op("GoPSVRScene", &PSPreVREvents::GoPSVRScene);
}

}  // namespace rehearse
