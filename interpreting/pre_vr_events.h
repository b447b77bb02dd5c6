#pragma once
// The pre-VR panel of the interpreting practice: a picture of the head-mounted viewer, from
// which the user starts the interpreting VR scene. The practice selection has already left the
// choice in the settings store; this controller only opens the panel and loads the scene.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class PreVREvents : public Component {
 public:
  Object* panelPreVR = nullptr;

  void onStart() override;
  void startMoveIn();
  void startMoveOut();
  void GoInterpretationVRScene();

  static void describe(ComponentTable<PreVREvents>& t);

 private:
  Step<> loadVRScene(std::string scene, bool alreadyTurned);
};

}  // namespace rehearse
