/*
 * Checks that a microphone can be used, then loads a VR scene beside the current one while the
 * pre-VR panel and the screen orientation follow. GoInterpretationVRScene makes the check first
 * and only then starts the goVRScene step, which picks the scene by platform. If the load fails,
 * that step restores whatever it had already changed.
 */
#include "interpreting/pre_vr_events.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "ui_kit/panels.h"
#include "ui_kit/microphone_check.h"
#include "ui_kit/practice_problem_texts.h"
#include "platform/device.h"

namespace rehearse {
namespace {
constexpr float fadeOutSeconds = 0.3f;
// A scene that goVRScene may load has to be listed here, or a second start would not notice it.
const char* const vrScenes[] = {"InterpretationVRScene", "InterpretationVRiOSScene", "PSVRScene"};

// One VR room at a time: a second tap, or a tap on the other pre-VR panel, while a room loads
// or runs would leave a room behind when the viewer closes the first.
bool vrSceneUnderWay(const Runtime& runtime) {
  for (const char* scene : vrScenes)
    if (runtime.sceneOpenOrLoading(scene)) return true;
  return false;
}
}  // namespace

void showPreVRPanel(Object* panel) {
  setPanelActive(panel, true);
  if (auto* animation = panel ? panel->getComponent<UIAnimation>() : nullptr)
    animation->setFadeOutTime(fadeOutSeconds);
  moveIn(panel);
}

// The scene names are taken by value because the step outlives the call that starts it; the panel
// and runtime must stay valid until the load ends.
Step<> goVRScene(Object* panel, std::string androidScene, std::string otherScene,
                 Runtime& runtime) {
  Device& device = *runtime.platform().device;
  bool android = device.platformKind() == PlatformKind::Android;
  std::string scene = android ? androidScene : otherScene;
  // Tested before the panel or orientation is touched, so a refused tap changes nothing on the
  // screen.
  if (vrSceneUnderWay(runtime)) {
    log::info("A VR scene is loading or open already; " + scene + " is not started again");
    co_return;
  }
  if (android) {
    device.setScreenOrientation(ScreenOrientation::LandscapeLeft);
    moveOut(panel);
  }
  bool loaded = co_await runtime.loadSceneAdditive(scene);
  if (!loaded) {
    // The loader has logged why; closing the panel still works.
    log::error("The scene " + scene + " could not be loaded");
    // Only Android changed the orientation and hid the panel before loading, so only Android has
    // something to undo.
    if (!android) co_return;
    device.setScreenOrientation(ScreenOrientation::Portrait);
    showPreVRPanel(panel);
    co_return;
  }
  if (android) co_return;
  moveOut(panel);
  device.setScreenOrientation(ScreenOrientation::LandscapeLeft);
}

// Returns false even though it asks for the microphone again: the answer is not awaited, and the
// next tap makes the check anew. A null message only drops the text.
bool microphoneReadyForVR(Runtime& runtime, Text* message) {
  if (microphoneUsable(runtime.platform())) return true;
  log::error("No microphone can be used; the VR practice is not started");
  if (message) {
    message->text = microphoneProblemText(runtime.context<PrefsStore>().getString(prefs::language));
    message->object().setActive(true);
  }
  askForMicrophoneAgain(runtime.platform());
  return false;
}

// Moves the panel out of view at the start, where it waits for startMoveIn.
void PreVREvents::onStart() { moveOut(panelPreVR); }

void PreVREvents::startMoveIn() { showPreVRPanel(panelPreVR); }

void PreVREvents::startMoveOut() { moveOut(panelPreVR); }

void PreVREvents::GoInterpretationVRScene() {
  if (!microphoneReadyForVR(runtime(), message)) return;
  // Every platform other than Android gets the second scene name.
  start(goVRScene(panelPreVR, "InterpretationVRScene", "InterpretationVRiOSScene", runtime()));
}

// The table knows these members by the strings, so renaming a member in C++ does not rename its
// entry.
void PreVREvents::describe(ComponentTable<PreVREvents>& t) {
  t.field("panelPreVR", &PreVREvents::panelPreVR)
      .field("message", &PreVREvents::message)
      .op("startMoveIn", &PreVREvents::startMoveIn)
      .op("startMoveOut", &PreVREvents::startMoveOut)
      .op("GoInterpretationVRScene", &PreVREvents::GoInterpretationVRScene);
}

}  // namespace rehearse
