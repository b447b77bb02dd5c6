#pragma once
// A tiny controller for the demo scene: its button's binding passes an argument through.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Text;

class DemoEvents : public Component {
 public:
  Text* label = nullptr;
  Object* panel = nullptr;
  std::vector<std::string> calls;

  void greet(const std::string& who);
  void goModule(int module);
  void setSpeed(float speed);
  void togglePanel();

  static void describe(ComponentTable<DemoEvents>& t);
};

void registerDemoComponents(ComponentRegistry& registry);

}  // namespace rehearse
