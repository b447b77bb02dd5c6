#include "audio/audio_components.h"

#include "audio/sound_recording_manager.h"
#include "engine/component_type.h"

namespace rehearse {

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<SoundRecordingManager>("SoundRecordingManager", &SoundRecordingManager::describe);
}

}  // namespace rehearse
