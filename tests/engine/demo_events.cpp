/*
 * Records each bound operation as text in calls, so scene tests can check which ran, in what order
 * and with what argument. describe ties names used in scene data to these members.
 */
#include "demo_events.h"

#include "engine/object.h"
#include "engine/ui.h"

namespace rehearse {

void DemoEvents::greet(const std::string& who) {
  calls.push_back("greet " + who);
  // The label is optional; the call is recorded either way.
  if (label) label->text = "Hi " + who;
}

void DemoEvents::goModule(int module) { calls.push_back("goModule " + std::to_string(module)); }

// std::to_string writes six decimals, so 1.5 is recorded as "setSpeed 1.500000".
void DemoEvents::setSpeed(float speed) { calls.push_back("setSpeed " + std::to_string(speed)); }

void DemoEvents::togglePanel() {
  calls.push_back("togglePanel");
  if (panel) panel->setActive(!panel->activeSelf());
}

void DemoEvents::describe(ComponentTable<DemoEvents>& t) {
  t.field("label", &DemoEvents::label)
      .field("panel", &DemoEvents::panel)
      .op("greet", &DemoEvents::greet)
      .op("goModule", &DemoEvents::goModule)
      .op("setSpeed", &DemoEvents::setSpeed)
      .op("togglePanel", &DemoEvents::togglePanel);
}

void registerDemoComponents(ComponentRegistry& r) { r.add<DemoEvents>("DemoEvents", &DemoEvents::describe); }

}  // namespace rehearse
