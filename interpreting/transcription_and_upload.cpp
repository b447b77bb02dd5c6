// InterpretingEvents: transcribing the recording on the phone and uploading it with its
// transcript. Three recordings take this path: the non-VR practice just saved, a VR practice
// that left a pending upload behind ("pendingUploadAudio"), and a public-speaking VR practice
// whose controller asks for it ("PSVRExitAction"). Every one of them is "presentation0.mp3".
//
// The recording is held by a mark in the settings from its save until the outbox holds its
// upload (the non-VR practice's own, "pendingNonVRUpload", written once its file is), so a run of
// the app that ends anywhere on the way leaves the mark for the next run's start to take up.
#include <string>
#include <vector>

#include "audio/recording_file.h"
#include "core/files.h"
#include "core/off_the_frame.h"
#include "core/outbox_sending.h"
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
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/practice_report_events.h"
#include "platform/device.h"
#include "speech/speech_to_text.h"

namespace rehearse {
namespace {

constexpr int uploadSession = 0;
constexpr double problemMessageSeconds = 4;

ServiceClient& serviceOf(const Component& c) { return c.runtime().context<ServiceClient>(); }
PrefsStore& storeOf(const Component& c) { return c.runtime().context<PrefsStore>(); }

std::filesystem::path recordingPath(const Component& c) {
  return c.runtime().platform().device->persistentDataPath() / recordingFileName(uploadSession);
}

// The recording as the upload's file part, with the checksum of its bytes, read off the frame
// (an hour's recording is some 28 MB); a file that cannot be read goes as an empty part, so
// that the UI still moves on and the failure shows in the log and in the list.
struct RecordingPart {
  FilePart part;
  std::uint64_t checksum = 0;
};
Step<RecordingPart> readRecordingPart(Component& c) {
  const std::string name = recordingFileName(uploadSession);
  // Named before the await: temporaries inside a co_await expression are not safe with GCC 12.
  auto reading = readForUpload(c.runtime(), recordingPath(c));
  UploadFile read = co_await reading;
  if (!read.bytes) log::error("The recording " + name + " could not be read for its upload");
  co_return RecordingPart{FilePart{"audio", name, read.bytes ? std::move(*read.bytes) : Bytes{}},
                          read.checksum};
}

// Beside the upload, never before it: the report only takes what the transcription left.
void reportPractice(InterpretingEvents& events, report::PracticeKind kind) {
  if (auto* reports = events.getComponent<PracticeReportEvents>())
    reports->practiceTranscribed(kind);
}

// A recording transcribed while it was captured (a VR scene's) left its transcript beside it;
// when that transcript is of these very bytes, decoding and transcribing the file again would
// only repeat it. Its results go through the result handler as the recogniser's would.
// The file and its transcript are read, and matched, off the frame.
Step<bool> takeSavedTranscript(InterpretingEvents& events) {
  struct Taken {
    std::optional<Bytes> bytes;
    std::optional<RecordingTranscript> transcript;
  };
  auto reading = offTheFrame<Taken>(
      *events.runtime().platform().background,
      [file = recordingPath(events), folder = events.runtime().platform().device->persistentDataPath()] {
        Taken taken{readWholeFile(file), std::nullopt};
        if (taken.bytes) taken.transcript = matchingTranscript(folder, uploadSession, *taken.bytes);
        return taken;
      });
  Taken taken = co_await reading;
  auto& bytes = taken.bytes;
  auto& transcript = taken.transcript;
  if (!transcript) co_return false;
  log::info("The transcript " + transcriptFileName(uploadSession) + " belongs to " +
            recordingFileName(uploadSession) + "; it is not transcribed again");
  events.speechText.clear();
  for (const auto& result : transcript->results) events.OnResult(result);
  if (auto* reports = events.getComponent<PracticeReportEvents>())
    reports->transcriptTaken(std::make_shared<const Bytes>(std::move(*bytes)),
                             std::move(transcript->words));
  events.OnFinished();
  co_return true;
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
  speechRecognizer->startRecognition();
}

void InterpretingEvents::transcribeFor(Transcription upload) {
  transcribing = upload;
  setPanelActive(panelLoading, true);
  armBackGuard();
  start(loadMP3toClip());
}

void InterpretingEvents::OnPartialResult(const std::string& text) {
  log::info("<color=yellow>" + text + "</color>");
}

void InterpretingEvents::OnResult(const std::string& text) {
  log::info("<color=green>" + text + "</color>");
  speechText += text + "\n";
}

// The upload is the one the transcription was started for: a mark another flow left (a
// public-speaking save of a run that was killed) never takes over this recording.
void InterpretingEvents::OnFinished() {
  log::info(speechText);
  Transcription done = std::exchange(transcribing, std::nullopt).value_or(Transcription{});
  PrefsStore& store = storeOf(*this);
  if (done.kind == UploadKind::speaking) {
    if (!done.resumed) reportPractice(*this, report::PracticeKind::SpeakingVR);
    start(uploadRecordingVR(done));
    return;
  }
  if (done.kind == UploadKind::pendingVR &&
      store.getString(prefs::pendingUploadAudio) != prefs::pendingUploadAudioIs::processing)
    log::info("The pending VR upload is no longer marked; it is sent all the same");
  if (!done.resumed)
    reportPractice(*this, done.kind == UploadKind::pendingVR ? report::PracticeKind::InterpretingVR
                                                             : report::PracticeKind::NonVR);
  start(uploadRecording(done));
}

// The recording matters more than its transcript: it goes with what was recognised so far, and
// the loading panel never waits for a finish that will not come.
void InterpretingEvents::OnError(const std::string& message) {
  log::error("Speech recognition failed: " + message);
  OnFinished();
}

// ---- the marks that hold the recording -----------------------------------------------------

// Once the file is there, and only then: a mark over an earlier practice's file would upload
// that one as this practice.
Step<> InterpretingEvents::notePracticeSaved(SharedCompletion<Result<SavedRecording>> saved) {
  const Result<SavedRecording> outcome = co_await saved;
  if (outcome) markPracticeSaved();
}

void InterpretingEvents::markPracticeSaved() {
  PrefsStore& store = storeOf(*this);
  if (store.getString(prefs::pendingNonVRUpload) == prefs::pendingNonVRUploadIs::saved) return;
  store.setInt(prefs::nonVRModule, currentModule);
  store.setString(prefs::nonVREx, exerciseTag());
  store.setString(prefs::pendingNonVRUpload, prefs::pendingNonVRUploadIs::saved);
  store.save();
}

void InterpretingEvents::releaseMark(UploadKind kind) {
  PrefsStore& store = storeOf(*this);
  switch (kind) {
    case UploadKind::nonVR: store.setString(prefs::pendingNonVRUpload, ""); break;
    case UploadKind::pendingVR:
      if (store.getString(prefs::pendingUploadAudio) == prefs::pendingUploadAudioIs::processing)
        store.setString(prefs::pendingUploadAudio, prefs::pendingUploadAudioIs::takenOver);
      break;
    case UploadKind::speaking:
      if (store.getString(prefs::PSVRExitAction) == prefs::PSVRExitActionIs::pendingSave)
        store.setString(prefs::PSVRExitAction, "");
      break;
  }
  store.save();
}

// Read before any controller's frame: a "PENDINGSAVE" seen later may be this run's own save,
// whose hand-over is under way.
void InterpretingEvents::findStaleMarks() {
  const PrefsStore& store = storeOf(*this);
  if (store.getString(prefs::PSVRExitAction) == prefs::PSVRExitActionIs::pendingSave)
    staleMarks.push_back(UploadKind::speaking);
  if (store.getString(prefs::pendingNonVRUpload) == prefs::pendingNonVRUploadIs::saved)
    staleMarks.push_back(UploadKind::nonVR);
  // A transcription that the last run did not finish is started again, as if just marked.
  if (store.getString(prefs::pendingUploadAudio) == prefs::pendingUploadAudioIs::processing)
    staleMarks.push_back(UploadKind::pendingVR);
}

bool InterpretingEvents::resumeStaleMark() {
  if (staleMarks.empty()) return false;
  UploadKind kind = staleMarks.front();
  staleMarks.erase(staleMarks.begin());
  log::info("A recording that the last run did not send is taken up again");
  transcribeFor({kind, kind != UploadKind::pendingVR});
  return true;
}

// ---- uploads -------------------------------------------------------------------------------

// The interpreting form, under the practice's own module and exercise: the non-VR practice's
// noted with its save, a VR practice's the hand-off values it was started with.
std::vector<FormField> InterpretingEvents::uploadForm(UploadKind kind) {
  PrefsStore& store = storeOf(*this);
  bool vr = kind == UploadKind::pendingVR;
  int module = store.getInt(vr ? prefs::module : prefs::nonVRModule);
  std::string ex = vr ? store.getString(prefs::ex) + "_" + store.getString(prefs::level)
                      : store.getString(prefs::nonVREx);
  return {{"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
          {"token", store.getString(prefs::token)},
          {"module", std::to_string(module)},
          {"ex", ex},
          {"audiotext", speechText},
          {"vrmode", "no"},
          {"userid", store.getString(prefs::userid)}};
}

// Only the practice just saved goes back to the practice icons; a VR recording, or one taken
// up at start, stays on whatever panel the user is on.
Step<> InterpretingEvents::uploadRecording(Transcription done) {
  bool goBack = done.kind == UploadKind::nonVR && !done.resumed;
  std::optional<Result<SavedRecording>> saved;
  if (done.saved) {
    const Result<SavedRecording> outcome = co_await *done.saved;
    saved = outcome;
  }
  if (saved && !saved->ok()) {
    giveUpUnsavedPractice("its recording was not saved (" + saved->error().message + ")");
    co_return;
  }
  if (saved) markPracticeSaved();
  RecordingPart read = co_await readRecordingPart(*this);
  if (saved && read.checksum != (*saved)->checksum) {
    releaseMark(UploadKind::nonVR);
    giveUpUnsavedPractice("the file no longer holds the recording its save wrote");
    co_return;
  }
  UploadForm upload{UploadBase::service, "api/upload_audio.php", uploadForm(done.kind),
                    std::move(read.part)};
  nameUpload(upload, read.checksum);
  SentUpload sent = co_await deliver(std::move(upload), done.kind);
  for (Object* panel : {panelLoading, panelEndNonVR, FSVideo}) setPanelActive(panel, false);
  if (goBack) {
    btnBackDisabled = false;
    backTapped();
  }
  if (!done.resumed) start(checkSavedRecording(true));
  if (!sent.reply)
    log::info("The upload waits in the outbox");
  else if (formPostFailed(*sent.reply))
    logFailure(*sent.reply);
  else
    logReply("Form upload complete! ", *sent.reply);
}

// The save kept an earlier practice's file: sending it would file that one under this practice.
void InterpretingEvents::giveUpUnsavedPractice(const std::string& why) {
  log::error("The practice is not uploaded: " + why + ", and " + recordingFileName(uploadSession) +
             " is not this practice's");
  for (Object* panel : {panelLoading, panelEndNonVR, FSVideo}) setPanelActive(panel, false);
  btnBackDisabled = false;
  backTapped();
  showProblem(unsavedRecordingText(lang));
}

// The public-speaking controller dimmed its page and blocked it while the save ran; a save
// taken up at start has no page waiting for it.
Step<> InterpretingEvents::uploadRecordingVR(Transcription done) {
  PrefsStore& store = storeOf(*this);
  std::vector<FormField> fields{
      {"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
      {"token", store.getString(prefs::token)},
      {"recordid", std::to_string(store.getInt(prefs::PSVRID))},
      {"audiotext", speechText},
      {"userid", store.getString(prefs::userid)}};
  RecordingPart read = co_await readRecordingPart(*this);
  UploadForm upload{UploadBase::site, "api/upload_speaking_audio.php", std::move(fields),
                    std::move(read.part)};
  nameUpload(upload, read.checksum);
  SentUpload sent = co_await deliver(std::move(upload), UploadKind::speaking);
  log::info(sent.reply ? sent.reply->text() : "The upload waits in the outbox");
  if (!done.resumed) {
    webview->reload();
    webview->setOpacity(1);
    webview->setUserInteractionEnabled(true);
  }
  setPanelActive(panelLoading, false);
}

// ---- recordings made in VR -----------------------------------------------------------------

void InterpretingEvents::PSVRSave() {
  transcribing = Transcription{UploadKind::speaking};
  setPanelActive(panelLoading, true);
  start(loadMP3toClip());
}

// A recording that cannot be loaded is given up: its mark moves on, so the app never waits for
// it again, and the user is told.
Step<> InterpretingEvents::loadMP3toClip() {
  auto taking = takeSavedTranscript(*this);
  if (co_await taking) co_return;
  std::string url = "file://" + runtime().platform().device->persistentDataPath().string() + "/" +
                    recordingFileName(uploadSession);
  Reply reply = co_await serviceOf(*this).getAudio(url);
  if (audioGetFailed(reply)) {
    log::error("The recording " + recordingFileName(uploadSession) +
               " could not be loaded for its transcription: " + reply.errorText);
    setPanelActive(panelLoading, false);
    showProblem(problemText(lang));
    Transcription lost = std::exchange(transcribing, std::nullopt).value_or(Transcription{});
    releaseMark(lost.kind);
    if (lost.kind == UploadKind::speaking) {
      webview->setOpacity(1);
      webview->setUserInteractionEnabled(true);
    }
    co_return;
  }
  if (auto* source = getComponent<AudioSource>()) source->clip = reply.clip;
  startSpeechReconigition();
}

// The last step of every frame: a VR practice saved a recording for this controller to send,
// or the last run left one. One transcription at a time; the next waits for a later frame.
bool InterpretingEvents::uploadOwed() const {
  if (transcribing) return false;
  return !staleMarks.empty() ||
         storeOf(*this).getString(prefs::pendingUploadAudio) == prefs::pendingUploadAudioIs::saved;
}

void InterpretingEvents::pendingUploadWork() {
  if (!uploadOwed()) return;
  if (resumeStaleMark()) return;
  PrefsStore& store = storeOf(*this);
  store.setString(prefs::pendingUploadAudio, prefs::pendingUploadAudioIs::processing);
  store.save();
  transcribeFor({UploadKind::pendingVR});
}

// A page lies over every panel, so it steps aside while the message is up.
void InterpretingEvents::showProblem(const std::string& text) {
  uploadProblemMsg->text = text;
  if (!isOpen(objectOf(uploadProblemMsg)) && webview) webview->holdAside();
  setPanelActive(objectOf(uploadProblemMsg), true);
  start(hideProblem(++uploadMessagesShown));
}

// A newer message keeps its own few seconds.
Step<> InterpretingEvents::hideProblem(int shown) {
  co_await wait(problemMessageSeconds);
  if (shown != uploadMessagesShown) co_return;
  setPanelActive(objectOf(uploadProblemMsg), false);
  if (webview) webview->releaseAside();
}

}  // namespace rehearse
