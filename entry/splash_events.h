#pragma once
// The first scene: makes sure no VR is left running, then opens the main scene.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class SplashEvents : public Component {
 public:
  void onStart() override;

  static void describe(ComponentTable<SplashEvents>& t);

 private:
  Step<> openHomeScene();
};

}  // namespace rehearse
