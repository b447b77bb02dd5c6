#pragma once
// The pre-VR panel of the interpreting practice: a picture of the head-mounted viewer, from
// which the user starts the interpreting VR scene. The practice selection has already left the
// choice in the settings store; this controller only opens the panel and loads the scene.
// The public-speaking pre-VR panel works the same way, through the free functions below.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {
class Text;
}

namespace rehearse {

// Opens a pre-VR panel: active, its fade-out shortened, sliding in.
void showPreVRPanel(Object* panel);

// Starts the VR scene from a pre-VR panel, as `owner`'s step. Android turns the screen and
// hides the panel before `androidScene` loads; the other platforms do both once `otherScene`
// has loaded. A scene that does not load leaves the panel usable in portrait. While a VR scene
// is loading or open, a second start does nothing.
Step<> goVRScene(Object* panel, std::string androidScene, std::string otherScene,
                 Runtime& runtime);

// Before a VR room is loaded: without a usable microphone the room would record nothing, so
// `message` on the pre-VR panel says so in the user's language and the start does not happen;
// the panel's start is the retry. True when the room may load.
bool microphoneReadyForVR(Runtime& runtime, Text* message);

class PreVREvents : public Component {
 public:
  Object* panelPreVR = nullptr;
  Text* message = nullptr;

  void onStart() override;
  void startMoveIn();
  void startMoveOut();
  void GoInterpretationVRScene();

  static void describe(ComponentTable<PreVREvents>& t);
};

}  // namespace rehearse
