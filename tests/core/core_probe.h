#pragma once
// A stand-in controller for the tests of the shared request steps: it owns a loading panel
// and the steps a test starts on it, as the real controllers do.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class CoreProbe : public Component {
 public:
  Object* panelLoading = nullptr;

  static void describe(ComponentTable<CoreProbe>& t) { t.field("panelLoading", &CoreProbe::panelLoading); }
};

inline void registerCoreProbe(ComponentRegistry& registry) {
  registry.add<CoreProbe>("CoreProbe", &CoreProbe::describe);
}

}  // namespace rehearse
