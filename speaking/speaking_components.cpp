/*
 * Adds the public speaking component types to the given registry, pairing the string name of each
 * with its class's describe function.
 */
#include "speaking/speaking_components.h"

#include "engine/component_type.h"
#include "speaking/ps_pre_vr_events.h"
#include "speaking/public_speaking_events.h"

namespace rehearse {

void registerSpeakingComponents(ComponentRegistry& registry) {
  registry.add<PublicSpeakingEvents>("PublicSpeakingEvents", &PublicSpeakingEvents::describe);
  registry.add<PSPreVREvents>("PSPreVREvents", &PSPreVREvents::describe);
}

}  // namespace rehearse
