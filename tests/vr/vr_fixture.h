#pragma once
// The VR scenes of this suite loaded over a panel scene on the simulated runtime, with
// stand-ins for the two scene controllers that write down what they were told.
#include <string>
#include <vector>

#include "engine/nodes3d.h"
#include "runtime/sim/harness.h"
#include "vr/recentering.h"
#include "vr/vr_components.h"

namespace rehearse {

// Everything the stand-ins hear, in order.
inline std::vector<std::string> journal;

class SceneControllerStandIn : public Component {
 public:
  RecenterVRScene* recenter = nullptr;
  void onStart() override {
    if (recenter) recenter->doRecenter();
  }
  void endVR() {
    auto& xr = *runtime().platform().xr;
    bool portrait = runtime().platform().device->screenOrientation() == ScreenOrientation::Portrait;
    journal.push_back(std::string(typeName()) + ".endVR" + (portrait ? " portrait" : "") +
                      (xr.subsystemsRunning() ? " xr-on" : ""));
  }
  void recentered() { journal.push_back(typeName() + ".recentered"); }
  static void describe(ComponentTable<SceneControllerStandIn>& t) {
    t.field("recenter", &SceneControllerStandIn::recenter)
        .op("endVR", &SceneControllerStandIn::endVR)
        .op("recentered", &SceneControllerStandIn::recentered);
  }
};

class Probe : public Component {
 public:
  void enter() { journal.push_back(object().name() + " enter"); }
  void exit() { journal.push_back(object().name() + " exit"); }
  void click() { journal.push_back(object().name() + " click"); }
  static void describe(ComponentTable<Probe>& t) {
    t.op("OnPointerEnter", &Probe::enter).op("OnPointerExit", &Probe::exit).op("OnPointerClick", &Probe::click);
  }
};

class VrFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    registerVrComponents(h.registry());
    h.registry().add<SceneControllerStandIn>("PSVREvents", &SceneControllerStandIn::describe);
    h.registry().add<SceneControllerStandIn>("InterpretingVREvents", &SceneControllerStandIn::describe);
    h.registry().add<Probe>("Probe", &Probe::describe);
    h.device().screen = ScreenOrientation::LandscapeLeft;
    h.device().orientation = DeviceOrientation::LandscapeLeft;
    ASSERT_EQ(h.load("Home"), "");
    h.frame();
  }

  // Loads a scene additively, as the pre-VR panels do, and runs until its controllers have
  // started and XR initialisation has answered.
  void enter(const std::string& scene) {
    h.runtime().loadSceneAdditive(scene);
    h.frame();
    h.frame();
    h.frame();
  }
  bool loaded(const std::string& scene) { return h.runtime().scene(scene) != nullptr; }

  SimHarness h{VR_TEST_SCENES};
};

}  // namespace rehearse
