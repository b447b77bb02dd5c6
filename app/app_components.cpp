#include "app/app_components.h"

#include "audio/audio_components.h"
#include "engine/component_type.h"
#include "entry/entry_components.h"
#include "interpreting/interpreting_components.h"
#include "speaking/speaking_components.h"
#include "speech/speech_to_text.h"
#include "vr/vr_components.h"

namespace rehearse {

// One line per subsystem; the engine's own components are registered by the registry.
void registerAppComponents(ComponentRegistry& registry) {
  registerAudioComponents(registry);
  registerEntryComponents(registry);
  registerInterpretingComponents(registry);
  registerSpeakingComponents(registry);
  registerSpeechComponents(registry);
  registerVrComponents(registry);
}

}  // namespace rehearse
