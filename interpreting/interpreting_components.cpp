#include "interpreting/interpreting_components.h"

#include "engine/component_type.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {

void registerInterpretingComponents(ComponentRegistry& registry) {
  registry.add<InterpretingEvents>("InterpretingEvents", &InterpretingEvents::describe);
}

}  // namespace rehearse
