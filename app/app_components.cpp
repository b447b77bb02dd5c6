#include "app/app_components.h"

#include "engine/component_type.h"

namespace rehearse {

// One line per subsystem; the engine's own components are registered by the registry.
void registerAppComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace rehearse
