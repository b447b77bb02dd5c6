/*
 * Gives the VR practice scenes their sky picture and exposure, the stored exercise tag, the
 * recording's path, the microphone messages and the wait for saves. The helpers keep no state of
 * their own and find what they need through the camera or the owner. A practice calls
 * microphoneReady before it starts and captureBegan once it has asked the recorder to start, and
 * awaits visitRecorded before it marks anything for upload.
 */
#include "vr/practice_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>


#include "audio/recording_file.h"
#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/material.h"
#include "engine/nodes3d.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "ui_kit/panels.h"
#include "ui_kit/microphone_check.h"
#include "ui_kit/practice_problem_texts.h"
#include "platform/device.h"

namespace rehearse {
namespace {
// The booth saves under this same number, so handOffRecording finds its file; the two must change
// together.
constexpr int handOffSession = 0;
constexpr double unsavedNoticeSeconds = 3;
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

// A transcript is written once its capture has ended. Neither scene saves far ahead of that:
// the speaking room's stop ends the capture, and the booth's capture ends with its source, a
// fraction of a second after the save; settling with it lets the panel scene take the
// transcript instead of decoding the file again.
Step<bool> visitRecorded(VisitSaves saves) {
  // No saves at all gives false, and one written save is enough.
  bool written = false;
  for (auto& save : saves) {
    // Each save is awaited even after one has succeeded, so none is still unsettled when the scene
    // goes on to leave.
    const Result<SavedRecording> saved = co_await save.settled;
    written = written || saved.ok();
  }
  co_return written;
}

Step<> tellNothingWasSaved(const Component& owner, TextMesh* promise, TextMesh* message) {
  Object* notice = objectOf(message);
  // Without a label there is nothing to read, so the caller goes on with no wait.
  if (!notice) co_return;
  message->text = unsavedRecordingText(owner.runtime().context<PrefsStore>().getString(prefs::language));
  setPanelActive(notice, true);
  // Under a hidden parent the notice cannot be seen: the promise stays and no time is spent.
  if (!notice->activeInHierarchy()) co_return;
  setPanelActive(objectOf(promise), false);
  co_await wait(unsavedNoticeSeconds);
}

namespace {
std::string recordingTimeText(const std::string& lang, const std::string& left) {
  if (lang == "TC") return "● 錄音中　尚餘 " + left;
  if (lang == "SC") return "● 录音中　剩余 " + left;
  return "● Recording   " + left + " left";
}
}  // namespace

void showRecordingTime(const Component& owner, TextMesh* label, double secondsLeft) {
  const auto* manager = owner.getComponent<SoundRecordingManager>();
  const auto* capture = manager ? manager->recorder() : nullptr;
  bool recording = capture && capture->capturing();
  setPanelActive(objectOf(label), recording);
  if (!recording) return;
  // Rounded up, so 0:00 shows only when nothing is left: 61.2 seconds read 1:02.
  int seconds = int(std::ceil(std::max(0.0, secondsLeft)));
  char left[16];
  std::snprintf(left, sizeof left, "%d:%02d", seconds / 60, seconds % 60);
  label->text = recordingTimeText(owner.runtime().context<PrefsStore>().getString(prefs::language), left);
}

namespace {
// A 3D label does not wrap: the panels' message reads a clause to a line.
std::string clausePerLine(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  while (from < text.size()) {
    // npos is the largest value, so the first mark found replaces it and the earliest one wins.
    std::size_t at = std::string::npos, length = 0;
    for (std::string_view mark : {", ", ". ", "，", "。"})
      if (std::size_t found = text.find(mark, from); found < at) {
        at = found;
        length = mark.size();
      }
    // A mark that ends the text starts no new line, so the result has no empty last line.
    if (at == std::string::npos || at + length >= text.size()) {
      out += text.substr(from);
      break;
    }
    // The ASCII marks are two bytes with their space and keep one; a full-width mark is kept
    // whole. "Stop, wait. Go" becomes the lines "Stop,", "wait." and "Go".
    std::size_t kept = text[at] == ',' || text[at] == '.' ? 1 : length;  // the space goes
    out += text.substr(from, at - from + kept) + '\n';
    from = at + length;
  }
  return out;
}

void showMicrophoneProblem(const Component& owner, TextMesh* label) {
  log::error("No microphone can be used; the VR practice does not record");
  askForMicrophoneAgain(owner.runtime().platform());
  if (!label) return;
  const std::string lang = owner.runtime().context<PrefsStore>().getString(prefs::language);
  label->text = clausePerLine(microphoneProblemText(lang));
  setPanelActive(objectOf(label), true);
}
}  // namespace

bool microphoneReady(const Component& owner, TextMesh* label) {
  bool ready = microphoneUsable(owner.runtime().platform());
  // A retry that finds a microphone hides the message an earlier try left.
  if (ready)
    setPanelActive(objectOf(label), false);
  else
    showMicrophoneProblem(owner, label);
  return ready;
}

// A usable microphone may still fail to start, so this asks the recorder itself, and must come
// after startRecording. An owner without a manager counts as not begun.
bool captureBegan(const Component& owner, TextMesh* label) {
  const auto* manager = owner.getComponent<SoundRecordingManager>();
  const auto* capture = manager ? manager->recorder() : nullptr;
  bool began = capture && capture->capturing();
  if (!began) showMicrophoneProblem(owner, label);
  return began;
}

void logVoiceTrack(const Component& owner) {
  log::info("VRVoiceURL " + owner.runtime().context<PrefsStore>().getString(prefs::VRVoiceURL));
}

}  // namespace rehearse
