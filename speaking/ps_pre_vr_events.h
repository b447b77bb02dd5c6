#pragma once
// The pre-VR panel of the public speaking practice: shown while the practice record and its
// slides arrive, it turns the phone to landscape and loads the public-speaking VR scene.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Text;

class PSPreVREvents : public Component {
 public:
  Object* panelPreVR = nullptr;
  // The panel's message line, shared with the practice record's messages.
  Text* message = nullptr;

  void onStart() override;
  void startMoveIn();
  void startMoveOut();
  void GoPSVRScene();

  static void describe(ComponentTable<PSPreVREvents>& t);
};

}  // namespace rehearse
