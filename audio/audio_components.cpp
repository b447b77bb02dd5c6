/*
 * Adds the audio component classes to the caller's registry, each by name with its describe
 * function.
 */
#include "audio/audio_components.h"

#include "audio/main_events.h"
#include "audio/sound_recording_manager.h"
#include "engine/component_type.h"

namespace rehearse {

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<SoundRecordingManager>("SoundRecordingManager", &SoundRecordingManager::describe);
  // Records only through a SoundRecordingManager it gets with getComponent; without one, segments
  // are just timed.
  registry.add<MainEvents>("MainEvents", &MainEvents::describe);
}

}  // namespace rehearse
