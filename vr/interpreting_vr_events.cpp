#include "vr/interpreting_vr_events.h"

#include <cmath>

#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "ui_kit/panels.h"
#include "platform/camera.h"
#include "report/report_file.h"
#include "vr/recentering.h"
#include "vr/vr_mode_controller.h"

namespace rehearse {
namespace {

constexpr float dimmed = 0.2f;
constexpr float full = 1;
constexpr double recordingArmsAfter = 0.5;
constexpr double recordingStartsAfter = 0.2;
constexpr int recordingSession = 0;
// The booth of panorama 4 faces the other way in its picture.
const std::string turnedPanorama = "4";
constexpr float turnedRotation = 180;

struct Label {
  const char* name;
  TextMesh* InterpretingVREvents::*field;
  const char* en;
  const char* tc;
  const char* sc;
};

using I = InterpretingVREvents;
const Label labels[] = {
    {"text1", &I::text1, "This is the end of the practice", "練習完結", "练习完结"},
    {"text2", &I::text2, "*The recording will be saved and uploaded to the server",
     "*錄音將會儲存及上傳到伺服器", "*录音将会储存及上传到服务器"},
    {"text3", &I::text3, "Preparing VR contents, please wait...", "正在準備VR內容，請稍候...",
     "正在准备VR内容，请稍候..."},
    {"btnStart", &I::btnStart, "Start\nPractice", "開始練習", "开始练习"},
    {"btnRetry", &I::btnRetry, "Retry", "重試", "重试"},
    {"btnSave", &I::btnSave, "Save\nand\nExit *", "儲存並離開*", "储存并离开*"},
    {"btnExit", &I::btnExit, "Exit\nwithout\nsaving", "退出", "退出"},
    {"noteTaking", &I::noteTaking, "Note-taking", "筆記", "笔记"},
    {"noteTakingShadow", &I::noteTakingShadow, "Note-taking", "筆記", "笔记"},
    {"firstVisitHint", &I::firstVisitHint, "Look at a button and tap to choose",
     "望向按鈕，然後輕按螢幕選擇", "望向按钮，然后轻按屏幕选择"},
};

const char* inLanguage(const Label& label, const std::string& lang) {
  if (lang == "EN") return label.en;
  if (lang == "TC") return label.tc;
  if (lang == "SC") return label.sc;
  return nullptr;
}

// A language the scene has no texts for reads the English one: the user must learn the way out.
std::string audioProblemText(const std::string& lang) {
  if (lang == "TC") return "未能載入練習的原音。\n請按關閉鍵（✕）離開。";
  if (lang == "SC") return "未能载入练习的原音。\n请按关闭键（✕）离开。";
  return "The source audio could not be loaded.\nPlease leave with the close control (✕).";
}

PrefsStore& storeOf(const Component& c) { return c.runtime().context<PrefsStore>(); }

MeshRenderer* rendererOf(Object* object) {
  return object ? object->getComponent<MeshRenderer>() : nullptr;
}

}  // namespace

bool looksAtNotes(float pitch) { return report::looksAtNotes(pitch); }

// ---- scene start ---------------------------------------------------------------------------

void InterpretingVREvents::onStart() {
  logVoiceTrack(*this);
  showPanorama();
  setLabels();
  turnToUser();
  hideAtStart();
  noteFirstVisit();
  showCameraPicture();
  logEntry();
}

void InterpretingVREvents::showPanorama() {
  rehearse::showPanorama(*this, mainCamera, "pano/I" + storeOf(*this).getString(prefs::VRScene));
  setExposure(mainCamera, dimmed);
}

void InterpretingVREvents::setLabels() {
  const std::string lang = storeOf(*this).getString(prefs::language);
  for (const Label& label : labels) {
    const char* text = inLanguage(label, lang);
    if (TextMesh* mesh = this->*label.field; mesh && text) mesh->text = text;
  }
}

// The first recentering comes back through recentered().
void InterpretingVREvents::turnToUser() {
  auto* recenter = mainCamera ? mainCamera->getComponent<RecenterVRScene>() : nullptr;
  if (!recenter) return;
  bool turned = storeOf(*this).getString(prefs::VRScene) == turnedPanorama;
  recenter->rotation = turned ? turnedRotation : 0;
  recenter->doRecenter();
}

void InterpretingVREvents::hideAtStart() {
  for (Object* o : {phoneCameraScreen, recordingIndicator, panelEndRecording, startPracticeButton})
    setPanelActive(o, false);
  setPanelActive(objectOf(audioProblemMsg), false);
  setPanelActive(objectOf(firstVisitHint), false);
  setPanelActive(panelLoading, true);
}

// The hint shows with the start button.
void InterpretingVREvents::noteFirstVisit() {
  PrefsStore& store = storeOf(*this);
  firstVisit_ = store.getInt(prefs::boothHintShown) == 0;
  if (!firstVisit_) return;
  store.setInt(prefs::boothHintShown, 1);
  store.save();
}

void InterpretingVREvents::logEntry() {
  PracticeTag tag = readPracticeTag(*this);
  currentModule = tag.currentModule;
  currentEx = tag.currentEx;
  currentLevel = tag.currentLevel;
  start(activityLog(*this, panelLoading, vrEntry(activity::interpreting, tag)));
}

// A new texture each time: the one before is stopped and let go.
void InterpretingVREvents::showCameraPicture() {
  stopCameraPicture();
  webcamTexture = runtime().platform().cameras->openDefault();
  if (MeshRenderer* screen = rendererOf(phoneCameraScreen))
    screen->material.setMainTexture(std::shared_ptr<const TextureSource>(webcamTexture));
  webcamTexture->play();
}

void InterpretingVREvents::stopCameraPicture() {
  if (webcamTexture) webcamTexture->stop();
}

// ---- voice track ---------------------------------------------------------------------------

void InterpretingVREvents::recentered() {
  start(downloadAudioClip(storeOf(*this).getString(prefs::VRVoiceURL)));
}

// Without a playable clip there is no practice: an error status or a body that does not
// decode is no better than no reply.
Step<> InterpretingVREvents::downloadAudioClip(std::string URL) {
  Reply reply = co_await runtime().context<ServiceClient>().getAudio(URL);
  if (audioGetFailed(reply)) {
    log::error("The voice track could not be loaded; the practice cannot start");
    logFailure(reply);
    showAudioProblem();
    co_return;
  }
  if (voicePlaybackTrack) voicePlaybackTrack->clip = reply.clip;
  setPanelActive(startPracticeButton, true);
  setPanelActive(objectOf(firstVisitHint), firstVisit_);
  setPanelActive(panelLoading, false);
  setExposure(mainCamera, full);
}

void InterpretingVREvents::showAudioProblem() {
  setPanelActive(panelLoading, false);
  if (!audioProblemMsg) return;
  audioProblemMsg->text = audioProblemText(storeOf(*this).getString(prefs::language));
  setPanelActive(objectOf(audioProblemMsg), true);
}

// ---- practice ------------------------------------------------------------------------------

void InterpretingVREvents::startPractice() {
  setPanelActive(objectOf(firstVisitHint), false);
  if (!microphoneReady(*this, microphoneProblemMsg)) return;
  setPanelActive(startPracticeButton, false);
  setPanelActive(panelEndRecording, false);
  showCameraPicture();
  log::info("recording");
  gaze_.track = {};
  if (voicePlaybackTrack) voicePlaybackTrack->play();
  start(readyPlayAudio());
  start(startRecord());
}

// A practice abandoned meanwhile has stopped its track and is not armed.
Step<> InterpretingVREvents::readyPlayAudio() {
  co_await wait(recordingArmsAfter);
  if (voicePlaybackTrack && voicePlaybackTrack->isPlaying()) isRecording = true;
}

// Whole seconds: the capture never runs past the end of the source.
Step<> InterpretingVREvents::startRecord() {
  co_await wait(recordingStartsAfter);
  AudioClipPtr clip = voicePlaybackTrack ? voicePlaybackTrack->clip : nullptr;
  int seconds = clip ? int(clip->length()) : 0;
  if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->startRecording(seconds);
  if (!captureBegan(*this, microphoneProblemMsg)) {
    abandonPractice();
    co_return;
  }
  setPanelActive(recordingIndicator, true);
}

// Nothing is recorded, so nothing is saved or marked: the track stops and the start button,
// with the label that says why, is the way on.
void InterpretingVREvents::abandonPractice() {
  if (voicePlaybackTrack) voicePlaybackTrack->stop();
  isRecording = false;
  setPanelActive(phoneCameraScreen, false);
  setPanelActive(startPracticeButton, true);
}

void InterpretingVREvents::onUpdate() {
  if (!voicePlaybackTrack) return;
  AudioClipPtr clip = voicePlaybackTrack->clip;
  bool playing = clip && voicePlaybackTrack->isPlaying();
  showRecordingTime(*this, recordingTime, playing ? clip->length() - voicePlaybackTrack->time() : 0);
  if (isRecording && !voicePlaybackTrack->isPlaying()) stopPractice();
  if (!voicePlaybackTrack->isPlaying()) return;
  auto* view = mainCamera ? mainCamera->getComponent<Transform>() : nullptr;
  bool notes = view && looksAtNotes(view->localEulerAngles.x);
  setPanelActive(phoneCameraScreen, notes);
  // The notes are where the note-taking view shows, whatever the head's direction reads.
  if (view)
    gaze_.sample(*this, notes ? report::region::notes
                              : report::boothRegion(headDirection(*mainCamera, roomFront(mainCamera))));
}

void InterpretingVREvents::stopPractice() {
  setPanelActive(phoneCameraScreen, false);
  stopCameraPicture();
  setExposure(mainCamera, dimmed);
  isRecording = false;
  if (voicePlaybackTrack) voicePlaybackTrack->stop();
  setPanelActive(recordingIndicator, false);
  setPanelActive(objectOf(recordingTime), false);
  setPanelActive(panelEndRecording, true);
  setPanelActive(startPracticeButton, false);
  if (auto* recorder = getComponent<SoundRecordingManager>()) {
    saves_.push_back(recorder->saveRecording(recordingSession));
    start(noteSaved(saves_.back().file));
  }
}

// The report's source lane goes beside each recording this visit wrote. A save is noted in the
// frame its file is settled, before any later frame's upload can read it.
Step<> InterpretingVREvents::noteSaved(SharedCompletion<Result<SavedRecording>> file) {
  const Result<SavedRecording> saved = co_await file;
  if (saved) {
    keepSourceSpeech();
    gaze_.keep(*this);
  }
}

// The panel scene's report needs the voice track's speech, and only this scene holds the
// track; the recorder started after the track, so the track begins before the recording.
void InterpretingVREvents::keepSourceSpeech() {
  if (!voicePlaybackTrack || !voicePlaybackTrack->clip) return;
  auto folder = handOffRecording(*this).parent_path();
  if (auto failure = report::keepSourceSpeech(folder, *voicePlaybackTrack->clip,
                                              -recordingStartsAfter))
    log::error("Practice report: the voice track's speech was not kept: " + *failure);
}

// ---- leaving -------------------------------------------------------------------------------

void InterpretingVREvents::saveAndExit() {
  if (leaving_) return;
  leaving_ = true;
  start(saveWhenWritten());
}

// A mark without this visit's recording would upload an older practice as this exercise's,
// and the panel scene reads the file at once: the mark waits for the save to be written.
Step<> InterpretingVREvents::saveWhenWritten() {
  const bool recorded = co_await visitRecorded(saves_);
  if (recorded) {
    PrefsStore& store = storeOf(*this);
    store.setString(prefs::pendingUploadAudio, prefs::pendingUploadAudioIs::saved);
    store.save();
  } else {
    log::info("saveAndExit: nothing was recorded in this visit, so nothing is marked for upload");
    co_await tellNothingWasSaved(*this, text2, saveProblemMsg);
  }
  exit();
}

void InterpretingVREvents::exit() {
  if (auto* controller = getComponent<VrModeController>())
    controller->ExitVR();
  else
    log::error(object().path() + " carries no VrModeController to leave VR");
}

void InterpretingVREvents::endVR() {
  stopCameraPicture();
  webcamTexture.reset();
  if (voicePlaybackTrack) voicePlaybackTrack->stop();
  if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->stopRecording();
  isRecording = false;
}

void InterpretingVREvents::describe(ComponentTable<InterpretingVREvents>& t) {
  t.field("mainCamera", &I::mainCamera)
      .field("phoneCameraScreen", &I::phoneCameraScreen)
      .field("voicePlaybackTrack", &I::voicePlaybackTrack)
      .field("startPracticeButton", &I::startPracticeButton)
      .field("recordingIndicator", &I::recordingIndicator)
      .field("panelEndRecording", &I::panelEndRecording)
      .field("panelLoading", &I::panelLoading)
      .field("audioProblemMsg", &I::audioProblemMsg)
      .field("saveProblemMsg", &I::saveProblemMsg)
      .field("microphoneProblemMsg", &I::microphoneProblemMsg)
      .field("recordingTime", &I::recordingTime);
  for (const Label& label : labels) t.field(label.name, label.field);
  t.op("startPractice", &I::startPractice)
      .op("stopPractice", &I::stopPractice)
      .op("saveAndExit", &I::saveAndExit)
      .op("exit", &I::exit)
      .op("recentered", &I::recentered)
      .op("endVR", &I::endVR);
}

}  // namespace rehearse
