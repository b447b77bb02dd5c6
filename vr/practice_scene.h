#pragma once
// What the two VR practice controllers share: the panorama on the main camera, the exercise
// that the activity log names, and the recording file they leave for the panel scene.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_recording_manager.h"
#include "core/activity_log.h"
#include "core/files.h"
#include "engine/step.h"

namespace rehearse {

class Component;
class Object;
class Skybox;
class TextMesh;

Skybox* skyboxOf(Object* camera);
// The material resource by path becomes the camera's panorama.
void showPanorama(Component& owner, Object* camera, const std::string& path);
void setExposure(Object* camera, float exposure);
float exposureOf(Object* camera);

// The exercise last chosen in the interpreting module ("module", "ex", "level").
struct PracticeTag {
  int currentModule = 0;
  std::string currentEx;
  std::string currentLevel;
};
PracticeTag readPracticeTag(const Component& owner);
ActivityEntry vrEntry(std::string_view category, const PracticeTag& tag);

// "presentation0.mp3" in the persistent data folder: the recording both scenes hand over.
std::filesystem::path handOffRecording(const Component& owner);
// The saves one visit asked for. They are written in order and one that fails leaves the file
// as it was, so the file holds this visit's recording once any of them wrote it. The panel
// scene reads the file and the transcript beside it as soon as the VR scene is gone, so a
// visit leaves only once all of them have settled; true when one of them wrote the file.
using VisitSaves = std::vector<SoundRecordingManager::Save>;
Step<bool> visitRecorded(VisitSaves saves);
// A save and exit whose save wrote nothing: the end panel says so in the user's language, in
// place of its promise to upload, for a few seconds before the scene leaves.
Step<> tellNothingWasSaved(const Component& owner, TextMesh* promise, TextMesh* message);
// The label under the view: while the owner's capture runs, that it records and the time left
// (in the user's language); hidden otherwise.
void showRecordingTime(const Component& owner, TextMesh* label, double secondsLeft);
// Whether a practice can record, asked before it starts and again once its capture was asked
// for: a microphone missing or refused, or a capture that did not begin (the microphone went
// away), shows the label in the user's language and asks a phone that refused again; a ready
// one hides the label. A practice that cannot record does not start, so no indicator shows and
// no file is written for an upload.
bool microphoneReady(const Component& owner, TextMesh* label);
bool captureBegan(const Component& owner, TextMesh* label);
// The settings' voice track, written to the log as the scene starts.
void logVoiceTrack(const Component& owner);

}  // namespace rehearse
