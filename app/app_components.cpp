#include "app/app_components.h"

#include "engine/component_type.h"
#include "entry/entry_components.h"
#include "interpreting/interpreting_components.h"
#include "speaking/speaking_components.h"

namespace rehearse {

// One line per subsystem; the engine's own components are registered by the registry.
void registerAppComponents(ComponentRegistry& registry) {
  registerEntryComponents(registry);
  registerInterpretingComponents(registry);
  registerSpeakingComponents(registry);
}

}  // namespace rehearse
