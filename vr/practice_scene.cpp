#include "vr/practice_scene.h"


#include "audio/recording_file.h"
#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/material.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "platform/device.h"

namespace rehearse {
namespace {
constexpr int handOffSession = 0;
}  // namespace

Skybox* skyboxOf(Object* camera) { return camera ? camera->getComponent<Skybox>() : nullptr; }

void showPanorama(Component& owner, Object* camera, const std::string& path) {
  if (Skybox* sky = skyboxOf(camera))
    sky->setMaterial(loadMaterial(owner.runtime().platform().resources, path));
}

void setExposure(Object* camera, float exposure) {
  if (Skybox* sky = skyboxOf(camera)) sky->setFloat("_Exposure", exposure);
}

float exposureOf(Object* camera) {
  Skybox* sky = skyboxOf(camera);
  return sky ? sky->getFloat("_Exposure") : 0;
}

PracticeTag readPracticeTag(const Component& owner) {
  const PrefsStore& store = owner.runtime().context<PrefsStore>();
  return {store.getInt(prefs::module), store.getString(prefs::ex), store.getString(prefs::level)};
}

ActivityEntry vrEntry(std::string_view category, const PracticeTag& tag) {
  return {std::string(category), tag.currentModule, exerciseTag(tag.currentEx, tag.currentLevel),
          "vr"};
}

std::filesystem::path handOffRecording(const Component& owner) {
  return owner.runtime().platform().device->persistentDataPath() /
         recordingFileName(handOffSession);
}

// A transcript is written once its capture has ended; the speaking room's stop saves while the
// microphone goes on to the planned length, so waiting for that transcript would hold the user
// in the room for minutes. Leaving then ends the capture, and the panel scene transcribes the
// file itself.
Step<> recordingSaved(const Component& owner) {
  const auto* manager = owner.getComponent<SoundRecordingManager>();
  auto transcriptOwed = [manager] {
    const auto* recorder = manager->recorder();
    return manager->savingTranscript() && !(recorder && recorder->recording());
  };
  while (manager && (manager->saving() || transcriptOwed())) co_await wait(0);
}

}  // namespace rehearse
