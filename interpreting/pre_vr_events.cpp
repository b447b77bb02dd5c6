#include "interpreting/pre_vr_events.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "entry/panels.h"
#include "platform/device.h"

namespace rehearse {
namespace {
constexpr float fadeOutSeconds = 0.3f;
}  // namespace

void PreVREvents::onStart() { moveOut(panelPreVR); }

void PreVREvents::startMoveIn() {
  setPanelActive(panelPreVR, true);
  if (auto* animation = panelPreVR ? panelPreVR->getComponent<UIAnimation>() : nullptr)
    animation->setFadeOutTime(fadeOutSeconds);
  moveIn(panelPreVR);
}

void PreVREvents::startMoveOut() { moveOut(panelPreVR); }

// Android turns the screen before the scene loads, the other platforms once it has loaded.
void PreVREvents::GoInterpretationVRScene() {
  Device& device = *runtime().platform().device;
  if (device.platformKind() == PlatformKind::Android) {
    device.setScreenOrientation(ScreenOrientation::LandscapeLeft);
    moveOut(panelPreVR);
    start(loadVRScene("InterpretationVRScene", true));
  } else {
    start(loadVRScene("InterpretationVRiOSScene", false));
  }
}

// A scene that did not load leaves the user on the pre-VR panel in portrait, where closing it
// still works; the loader has logged why.
Step<> PreVREvents::loadVRScene(std::string scene, bool alreadyTurned) {
  bool loaded = co_await runtime().loadSceneAdditive(scene);
  Device& device = *runtime().platform().device;
  if (!loaded) {
    log::error("PreVREvents: the scene " + scene + " could not be loaded");
    if (!alreadyTurned) co_return;
    device.setScreenOrientation(ScreenOrientation::Portrait);
    startMoveIn();
    co_return;
  }
  if (alreadyTurned) co_return;
  moveOut(panelPreVR);
  device.setScreenOrientation(ScreenOrientation::LandscapeLeft);
}

void PreVREvents::describe(ComponentTable<PreVREvents>& t) {
  t.field("panelPreVR", &PreVREvents::panelPreVR)
      .op("startMoveIn", &PreVREvents::startMoveIn)
      .op("startMoveOut", &PreVREvents::startMoveOut)
      .op("GoInterpretationVRScene", &PreVREvents::GoInterpretationVRScene);
}

}  // namespace rehearse
