// InterpretingEvents: the non-VR practice. The exercise's source video waits at its first frame
// under the ready overlay; the start runs the microphone for the video's length and the video
// with it; once the video has played past its opening and stopped, the end overlay offers save,
// retry and cancel.
#include <cmath>
#include <string>

#include "audio/recording_file.h"
#include "audio/sound_recording_manager.h"
#include "core/files.h"
#include "core/activity_log.h"
#include "core/outbox_sending.h"
#include "core/prefs_store.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "ui_kit/microphone_check.h"
#include "ui_kit/practice_problem_texts.h"
#include "interpreting/practice_timing.h"
#include "platform/device.h"

namespace rehearse {
namespace {

// Item 1 of a level's block is the non-VR source video.
constexpr int nonVRVideoItem = 1;
// The indicator shows for 250 frames and hides for 50.
constexpr int blinkOffAt = 250;
constexpr int blinkCycle = 300;
// A video stopped before this frame has not been played through: the practice is not over.
constexpr std::int64_t endAfterFrame = 200;

// Whole seconds of the video, halves to the even neighbour (12.5 s records 12 s).
int recordingSeconds(std::uint64_t frameCount, double frameRate) {
  if (frameRate <= 0) return 0;
  return int(std::nearbyint(float(frameCount) / float(frameRate)));
}

std::string heldText(const std::string& lang) {
  if (lang == "TC")
    return "較早的錄音仍未傳送，所以這次練習沒有儲存。請騰出空間並連接互聯網，然後再次開啟應用程式。";
  if (lang == "SC")
    return "较早的录音仍未发送，所以这次练习没有保存。请腾出空间并连接互联网，然后再次打开应用程序。";
  return "An earlier recording is not sent yet, so this practice was not saved. Free some space "
         "and connect, then start the app again.";
}

}  // namespace

void InterpretingEvents::goNonVR() {
  voiceRecording = false;
  setPanelActive(panelNonVR, true);
  setPanelActive(panelPracticeIcons, false);
  setPanelActive(panelNonVRReady, true);
  setPanelActive(panelEndNonVR, false);
  // A video that ends inside the blink's hidden part would leave the indicator hidden for good.
  setPanelActive(objectOf(imageRecording), true);
  setPicture(imageRecording, lang + "/btn_recording");
  if (auto* rect = nonVRRawImage->getComponent<RectTransform>()) rect->sizeDelta.y = 0;
  setPanelActive(panelNonVRProblem, false);
  startVideo(exerciseItem(nonVRVideoItem));
  if (!microphoneUsable(runtime().platform())) showNonVRProblem(microphoneProblemText(lang));
  armBackGuard();
}

void InterpretingEvents::nonVRStart() {
  // The problem overlay covers Start; a tap that gets through must not pretend to record.
  if (isOpen(panelNonVRProblem) || !microphoneUsable(runtime().platform())) return;
  int duration = recordingSeconds(videoPlayer->frameCount(), videoPlayer->frameRate());
  if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->startRecording(duration);
  start(nonVRStart2(duration));
}

// An unprepared video leaves the ready overlay up; the recorder runs out on its own.
Step<> InterpretingEvents::nonVRStart2(int duration) {
  co_await wait(nonVRSourceDelay);
  if (!videoPlayer->isPrepared()) co_return;
  setPanelActive(panelNonVRReady, false);
  videoPlayer->play();
  setPicture(imageRecording, lang + "/btn_recording_on");
  voiceRecording = true;
  log::info("Time: " + std::to_string(duration));
  start(activityLog(*this, panelLoading,
                    {std::string(activity::interpreting), currentModule, exerciseTag(), "non_vr"}));
}

// After the player's own per-frame work, which counts the frames while the video plays and
// resets the count while it does not.
void InterpretingEvents::nonVRPracticeWork() {
  if (videoPlayer->isPlaying()) {
    if (voiceRecording && counter == blinkOffAt) setPanelActive(objectOf(imageRecording), false);
    if (counter >= blinkCycle) {
      setPanelActive(objectOf(imageRecording), true);
      counter = 0;
    }
    return;
  }
  if (isOpen(panelNonVR) && voiceRecording && videoPlayer->frame() > endAfterFrame) {
    setPanelActive(panelEndNonVR, true);
    voiceRecording = false;
    if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->stopRecording();
  }
}

void InterpretingEvents::nonVRCanel() {
  for (Object* panel : {panelNonVRReady, panelEndNonVR, FSVideo}) setPanelActive(panel, false);
  btnBackDisabled = false;
  backTapped();
}

// Nothing on disk changes until the next save replaces the recording.
void InterpretingEvents::nonVRRetry() {
  setPanelActive(panelEndNonVR, false);
  setPanelActive(FSVideo, false);
  goNonVR();
}

// A recording that could not be kept for its upload still holds "presentation0.mp3": this
// practice is not saved over it.
void InterpretingEvents::nonVRSave() {
  if (recordingHeldForUpload(runtime().context<PrefsStore>())) {
    log::error("The practice is not saved: " + recordingFileName(0) +
               " holds an earlier recording that is not sent yet");
    for (Object* panel : {panelEndNonVR, FSVideo}) setPanelActive(panel, false);
    btnBackDisabled = false;
    backTapped();
    showProblem(heldText(lang));
    return;
  }
  setPanelActive(panelLoading, true);
  auto* recorder = getComponent<SoundRecordingManager>();
  auto saved = recorder ? recorder->saveRecording(0).file
                        : SharedCompletion<Result<SavedRecording>>::completed(Error{"no recording manager"});
  transcribing = Transcription{UploadKind::nonVR, false, saved};
  start(notePracticeSaved(saved));
  startSpeechReconigition();
}

// ---- when the practice cannot start ---------------------------------------------------------

// Stays until Retry or Cancel; a recording under way ends, since it has nothing to follow.
void InterpretingEvents::showNonVRProblem(const std::string& text) {
  if (voiceRecording) {
    voiceRecording = false;
    if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->stopRecording();
  }
  nonVRProblemText->text = text;
  nonVRRetryLabel->text = retryText(lang);
  nonVRCancelLabel->text = cancelText(lang);
  setPanelActive(panelNonVRReady, true);
  setPanelActive(panelEndNonVR, false);
  setPanelActive(panelNonVRProblem, true);
}

void InterpretingEvents::nonVRProblemRetry() {
  askForMicrophoneAgain(runtime().platform());
  goNonVR();
}

void InterpretingEvents::nonVRProblemCancel() {
  setPanelActive(panelNonVRProblem, false);
  nonVRCanel();
}

}  // namespace rehearse
