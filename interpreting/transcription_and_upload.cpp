// InterpretingEvents: transcribing the recording on the phone and uploading it with its
// transcript. Three recordings take this path: the non-VR practice just saved, a VR practice
// that left a pending upload behind ("pendingUploadAudio"), and a public-speaking VR practice
// whose controller asks for it ("PSVRExitAction"). Every one of them is "presentation0.mp3".
#include <string>
#include <vector>

#include "audio/recording_file.h"
#include "core/files.h"
#include "core/outbox.h"
#include "audio/recording_transcript.h"
#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/web_view.h"
#include "entry/panels.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/practice_report_events.h"
#include "platform/device.h"
#include "speech/speech_to_text.h"

namespace rehearse {
namespace {

constexpr int uploadSession = 0;
// The pending VR upload stays on whatever panel the user returned to.
constexpr int stayingSession = -1;
constexpr double problemMessageSeconds = 4;

const std::string pendingYes = "YES";
const std::string pendingProcessing = "PROCESSING";
const std::string pendingTakenOver = "NO";
const std::string pendingSpeakingSave = "PENDINGSAVE";

ServiceClient& serviceOf(const Component& c) { return c.runtime().context<ServiceClient>(); }
PrefsStore& storeOf(const Component& c) { return c.runtime().context<PrefsStore>(); }

std::filesystem::path recordingPath(const Component& c) {
  return c.runtime().platform().device->persistentDataPath() / recordingFileName(uploadSession);
}

// The recording as the upload's file part; a file that cannot be read goes as an empty part,
// so that the UI still moves on and the failure shows in the log and in the list.
FilePart recordingPart(const Component& c) {
  std::string name = recordingFileName(uploadSession);
  auto bytes = readWholeFile(recordingPath(c));
  if (!bytes) log::error("The recording " + name + " could not be read for its upload");
  return FilePart{"audio", name, bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{}};
}

// Beside the upload, never before it: the report only takes what the transcription left.
void reportPractice(InterpretingEvents& events, report::PracticeKind kind) {
  if (auto* reports = events.getComponent<PracticeReportEvents>())
    reports->practiceTranscribed(kind);
}

// The save runs away from the UI thread; its file is read only once it has been written.
Step<> recordingWritten(Component& c) {
  const auto* manager = c.getComponent<SoundRecordingManager>();
  while (manager && manager->saving()) co_await wait(0);
}

// A recording transcribed while it was captured (a VR scene's) left its transcript beside it;
// when that transcript is of these very bytes, decoding and transcribing the file again would
// only repeat it. Its results go through the result handler as the recogniser's would.
bool takeSavedTranscript(InterpretingEvents& events) {
  auto bytes = readWholeFile(recordingPath(events));
  if (!bytes) return false;
  auto folder = events.runtime().platform().device->persistentDataPath();
  auto transcript = matchingTranscript(folder, uploadSession, *bytes);
  if (!transcript) return false;
  log::info("The transcript " + transcriptFileName(uploadSession) + " belongs to " +
            recordingFileName(uploadSession) + "; it is not transcribed again");
  events.speechText.clear();
  for (const auto& result : transcript->results) events.OnResult(result);
  if (auto* reports = events.getComponent<PracticeReportEvents>())
    reports->transcriptTaken(std::make_shared<const Bytes>(std::move(*bytes)),
                             std::move(transcript->words));
  events.OnFinished();
  return true;
}

std::string unsavedText(const std::string& lang) {
  if (lang == "TC") return "未能儲存錄音，錄音沒有上載。";
  if (lang == "SC") return "未能保存录音，录音没有上传。";
  return "The recording could not be saved, so it was not uploaded.";
}

std::string problemText(const std::string& lang) {
  if (lang == "TC") return "未能讀取錄音，錄音沒有上載。";
  if (lang == "SC") return "未能读取录音，录音没有上传。";
  return "The recording could not be read, so it was not uploaded.";
}

}  // namespace

// ---- transcription -------------------------------------------------------------------------

void InterpretingEvents::startSpeechReconigition() {
  speechText.clear();
  if (speechRecognizer) speechRecognizer->startRecognition();
}

void InterpretingEvents::OnPartialResult(const std::string& text) {
  log::info("<color=yellow>" + text + "</color>");
}

void InterpretingEvents::OnResult(const std::string& text) {
  log::info("<color=green>" + text + "</color>");
  speechText += text + "\n";
}

// A public-speaking recording waiting wins over a pending interpreting one, which then stays
// pending for a later frame.
void InterpretingEvents::OnFinished() {
  log::info(speechText);
  PrefsStore& store = storeOf(*this);
  if (store.getString(prefs::PSVRExitAction) == pendingSpeakingSave) {
    store.setString(prefs::PSVRExitAction, "");
    store.save();
    reportPractice(*this, report::PracticeKind::SpeakingVR);
    start(uploadRecordingVR());
    return;
  }
  int session = uploadSession;
  if (store.getString(prefs::pendingUploadAudio) == pendingProcessing) {
    store.setString(prefs::pendingUploadAudio, pendingTakenOver);
    store.save();
    session = stayingSession;
  }
  reportPractice(*this, session == stayingSession ? report::PracticeKind::InterpretingVR
                                                  : report::PracticeKind::NonVR);
  start(uploadRecording(session));
}

// The recording matters more than its transcript: it goes with what was recognised so far, and
// the loading panel never waits for a finish that will not come.
void InterpretingEvents::OnError(const std::string& message) {
  log::error("Speech recognition failed: " + message);
  OnFinished();
}

// ---- uploads -------------------------------------------------------------------------------

std::vector<FormField> InterpretingEvents::uploadForm() const {
  const PrefsStore& store = storeOf(*this);
  return {{"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
          {"token", store.getString(prefs::token)},
          {"module", std::to_string(currentModule)},
          {"ex", exerciseTag()},
          {"audiotext", speechText},
          {"vrmode", "no"},
          {"userid", store.getString(prefs::userid)}};
}

Step<> InterpretingEvents::uploadRecording(int session) {
  bool goBack = session != stayingSession;
  co_await recordingWritten(*this);
  if (goBack && writtenAt(recordingPath(*this)) == recordingBeforeSave) {
    giveUpUnsavedPractice();
    co_return;
  }
  UploadForm upload{UploadBase::service, "api/upload_audio.php", uploadForm(),
                    recordingPart(*this)};
  Reply reply = co_await serviceOf(*this).postForm(uploadUrl(serviceOf(*this).config(), upload),
                                                   upload.fields, upload.file);
  keepUnsentUpload(upload, reply);
  for (Object* panel : {panelLoading, panelEndNonVR, FSVideo}) setPanelActive(panel, false);
  if (goBack) {
    btnBackDisabled = false;
    backTapped();
  }
  start(checkSavedRecording(true));
  if (formPostFailed(reply))
    logFailure(reply);
  else
    logReply("Form upload complete! ", reply);
}

// The save kept an earlier practice's file: sending it would file that one under this practice.
void InterpretingEvents::giveUpUnsavedPractice() {
  log::error("The practice is not uploaded: its recording was not saved, and " +
             recordingFileName(uploadSession) + " holds an earlier one");
  for (Object* panel : {panelLoading, panelEndNonVR, FSVideo}) setPanelActive(panel, false);
  btnBackDisabled = false;
  backTapped();
  showProblem(unsavedText(lang));
}

// The public-speaking controller dimmed its page and blocked it while the save ran.
Step<> InterpretingEvents::uploadRecordingVR() {
  co_await recordingWritten(*this);
  const PrefsStore& store = storeOf(*this);
  std::vector<FormField> fields{
      {"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
      {"token", store.getString(prefs::token)},
      {"recordid", std::to_string(store.getInt(prefs::PSVRID))},
      {"audiotext", speechText},
      {"userid", store.getString(prefs::userid)}};
  UploadForm upload{UploadBase::site, "api/upload_speaking_audio.php", std::move(fields),
                    recordingPart(*this)};
  Reply reply = co_await serviceOf(*this).postForm(uploadUrl(serviceOf(*this).config(), upload),
                                                   upload.fields, upload.file);
  keepUnsentUpload(upload, reply);
  log::info(reply.text());
  if (webview) {
    webview->reload();
    webview->setOpacity(1);
    webview->setUserInteractionEnabled(true);
  }
  setPanelActive(panelLoading, false);
}

// ---- recordings made in VR -----------------------------------------------------------------

void InterpretingEvents::PSVRSave() {
  setPanelActive(panelLoading, true);
  start(loadMP3toClip());
}

// A recording that cannot be loaded is given up: the pending value moves on, so the app never
// waits for it again, and the user is told.
Step<> InterpretingEvents::loadMP3toClip() {
  if (takeSavedTranscript(*this)) co_return;
  std::string url = "file://" + runtime().platform().device->persistentDataPath().string() + "/" +
                    recordingFileName(uploadSession);
  Reply reply = co_await serviceOf(*this).getAudio(url);
  if (audioGetFailed(reply)) {
    log::error("The recording " + recordingFileName(uploadSession) +
               " could not be loaded for its transcription: " + reply.errorText);
    setPanelActive(panelLoading, false);
    showProblem(problemText(lang));
    PrefsStore& store = storeOf(*this);
    if (store.getString(prefs::PSVRExitAction) == pendingSpeakingSave) {
      store.setString(prefs::PSVRExitAction, "");
      if (webview) {
        webview->setOpacity(1);
        webview->setUserInteractionEnabled(true);
      }
    } else if (store.getString(prefs::pendingUploadAudio) == pendingProcessing) {
      store.setString(prefs::pendingUploadAudio, pendingTakenOver);
    }
    store.save();
    co_return;
  }
  if (auto* source = getComponent<AudioSource>()) source->clip = reply.clip;
  startSpeechReconigition();
}

// The last step of every frame: a VR practice saved a recording for this controller to send.
void InterpretingEvents::pendingUploadWork() {
  PrefsStore& store = storeOf(*this);
  if (store.getString(prefs::pendingUploadAudio) != pendingYes) return;
  store.setString(prefs::pendingUploadAudio, pendingProcessing);
  store.save();
  setPanelActive(panelLoading, true);
  armBackGuard();
  start(loadMP3toClip());
}

// A page lies over every panel, so it steps aside while the message is up.
void InterpretingEvents::showProblem(const std::string& text) {
  if (!uploadProblemMsg) return;
  uploadProblemMsg->text = text;
  setPanelActive(objectOf(uploadProblemMsg), true);
  if (webview && webview->visible() && !pageAsideAt) {
    webview->hide(Fade::No, Edge::None, 0);
    pageAsideAt = webview->transitions();
  }
  start(hideProblem(++uploadMessagesShown));
}

// A newer message keeps its own few seconds. The page comes back unless it was shown or hidden
// meanwhile (closed, or another page opened).
Step<> InterpretingEvents::hideProblem(int shown) {
  co_await wait(problemMessageSeconds);
  if (shown != uploadMessagesShown) co_return;
  setPanelActive(objectOf(uploadProblemMsg), false);
  if (pageAsideAt && webview && webview->transitions() == *pageAsideAt)
    webview->show(Fade::No, Edge::None, 0);
  pageAsideAt.reset();
}

}  // namespace rehearse
