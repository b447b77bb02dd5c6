#include "audio/sound_recording_manager.h"

#include "audio/recording_file.h"
#include "audio/recording_transcript.h"
#include "core/outbox_sending.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/device.h"
#include "platform/keyboard.h"
#include "speech/speech_to_text.h"

namespace rehearse {
namespace {

constexpr int captureRate = 44100;
constexpr int recordingBitRate = 64;

// Outside the class: inside it, `log` names the manager's own text.
void logLine(std::string_view line) { log::info(line); }
void logError(std::string_view line) { log::error(line); }

}  // namespace

// ---- recorder and its class-wide events -------------------------------------------------

MicrophoneRecorder& SoundRecordingManager::ensureRecorder() {
  if (!recorder_) recorder_ = std::make_unique<MicrophoneRecorder>(runtime().platform().microphone);
  return *recorder_;
}

void SoundRecordingManager::onEnable() {
  recorder_ = std::make_unique<MicrophoneRecorder>(runtime().platform().microphone);
  auto& events = MicrophoneRecorder::events();
  connections_ = {
      events.initialised.connect(*this, [this](bool success) { OnInit(success); }),
      events.finished.connect(*this, [this](const AudioClipPtr& clip) { OnRecordingFinish(clip); }),
      events.error.connect(*this, [this](const std::string& message) { OnError(message); }),
      events.saved.connect(*this, [this](const std::string& path) { OnRecordingSaved(path); })};
}

// The recorder stays: a disabled manager keeps its recording.
void SoundRecordingManager::onDisable() {
  for (Connection& c : connections_) c.disconnect();
  connections_.clear();
}

void SoundRecordingManager::onStart() {
  audioSource = getComponent<AudioSource>();
  ensureRecorder().initialise();
}

void SoundRecordingManager::OnInit(bool success) {
  logLine(std::string("Success : ") + (success ? "True" : "False"));
  log += "\nSuccess";
}

void SoundRecordingManager::OnError(const std::string& message) {
  logLine("Error : " + message);
  log += "\nError " + message;
}

void SoundRecordingManager::OnRecordingFinish(const AudioClipPtr& clip) {
  if (autoPlay && audioSource) MicrophoneRecorder::playClip(clip, *audioSource);
}

void SoundRecordingManager::OnRecordingSaved(const std::string& path) {
  logLine("File Saved at : " + path);
  log += "\nFile save at : " + path;
}

// ---- operations --------------------------------------------------------------------------

void SoundRecordingManager::startRecording(int duration) {
  ensureRecorder().startCapture(false, duration, captureRate);
  std::string error;
  encoder_ = recorder_->clip() ? RecordingEncoder::open(*runtime().platform().background,
                                                        recorder_->clip(), recordingBitRate, &error)
                               : nullptr;
  if (recorder_->clip() && !encoder_) logError("The recording cannot be encoded: " + error);
  passing_ = recorder_->clip();
  passedOn_ = 0;
  transcribeCapture();
  logLine("START RECORDING");
}

void SoundRecordingManager::transcribeCapture() {
  auto* speech = getComponent<SpeechToText>();
  const AudioClipPtr clip = recorder_->clip();
  if (!speech || !transcribeWhileRecording || !clip) return;
  // A clip that a newer capture has replaced is written no more.
  speech->transcribeWhileCapturing(clip, [this, clip] {
    return recorder_ && recorder_->clip() == clip ? recorder_->captured() : clip->frames();
  });
}

// Once both the file and the capture's transcription are done. A transcription that failed or
// was abandoned, or a file that was not written, leaves no transcript: the recording is then
// transcribed from its file, as one from an older version would be.
void SoundRecordingManager::keepTranscript() {
  if (!transcript_) return;
  auto* speech = getComponent<SpeechToText>();
  const auto state = speech ? speech->captureState(transcript_->clip) : SpeechToText::CaptureState::None;
  if (state == SpeechToText::CaptureState::Running || !transcript_->saved) return;
  const Result<SavedRecording> saved = *transcript_->saved;
  auto pending = std::exchange(transcript_, nullptr);
  if (state != SpeechToText::CaptureState::Finished || !saved) {
    pending->settled.complete(saved);
    return;
  }
  RecordingTranscript kept{pending->clip->frames(), saved->checksum, {}, std::vector<WordTiming>{}};
  for (const auto& result : speech->results()) {
    kept.results.push_back(result.text);
    kept.words->insert(kept.words->end(), result.words.begin(), result.words.end());
  }
  // Written off the frame, as long as the recording's words; the save settles once it is.
  auto error = std::make_shared<std::string>();
  runtime().platform().background->run(
      [error, kept = std::move(kept), session = pending->session,
       folder = runtime().platform().device->persistentDataPath()] {
        if (!writeTranscript(folder, session, kept, error.get()) && error->empty()) *error = "not written";
      },
      [error, pending, saved] {
        if (!error->empty())
          logError("The transcript " + transcriptFileName(pending->session) + " could not be saved: " + *error);
        pending->settled.complete(saved);
      });
}

// Read from the clip in bounded blocks, so a long stretch (the silence a save hands over after
// an early stop) never takes its whole length in floats.
void SoundRecordingManager::passOn(std::size_t toFrame) {
  if (!passing_) return;
  const AudioClipPtr clip = passing_;
  const auto channels = std::size_t(clip->channels);
  toFrame = std::min(toFrame, clip->frames());
  if (toFrame <= passedOn_) return;
  constexpr std::size_t blockFrames = 1 << 16;
  readInBlocks(*clip, passedOn_ * channels, toFrame * channels, blockFrames * channels,
               [&](std::span<const float> block) {
                 if (encoder_ && encoder_->clip() == clip) encoder_->take(block);
                 const std::size_t from = passedOn_;
                 passedOn_ += block.size() / channels;
                 heard.raise(clip, from, block);
               });
}

void SoundRecordingManager::stopRecording() {
  ensureRecorder().stopCapture();
  logLine("STOP RECORDING");
}

void SoundRecordingManager::stopRecordingHere() {
  ensureRecorder().stopCaptureHere();
  logLine("STOP RECORDING");
}

// The user hears their own recording at the source's volume even while the listener's is turned
// down.
void SoundRecordingManager::listenRecording() {
  if (!audioSource || !ensureRecorder().recorded()) return;
  audioSource->ignoreListenerVolume = true;
  recorder_->playRecorded(*audioSource);
}

SoundRecordingManager::Save SoundRecordingManager::notSaved(std::string why) {
  logError(why);
  const Result<SavedRecording> outcome = Error{std::move(why)};
  return {SharedCompletion<Result<SavedRecording>>::completed(outcome),
          SharedCompletion<Result<SavedRecording>>::completed(outcome)};
}

SoundRecordingManager::Save SoundRecordingManager::saveRecording(int session) {
  const std::string name = recordingFileName(session);
  const AudioClipPtr clip = ensureRecorder().clip();
  if (!clip) return notSaved("Nothing has been recorded yet; " + name + " is left as it was");
  // The file holds a recording that nothing else keeps until its upload is in the outbox;
  // another capture over it would lose that one.
  if (session == 0 && clip != savedClip_ && recordingHeldForUpload(runtime().context<PrefsStore>()))
    return notSaved("The recording could not be saved as " + name +
                    ": it holds an earlier recording that is not sent yet");
  savedClip_ = clip;
  // The recording becomes the audio source's clip, stopped at once: the transcription of the
  // practice reads it from there.
  if (audioSource) {
    recorder_->playRecorded(*audioSource);
    audioSource->stop();
  }
  // The capture's own encoder holds most of the recording already; a clip it did not follow,
  // or a second save of the same clip, is encoded whole.
  std::unique_ptr<RecordingEncoder> encoder;
  if (clip == passing_) passOn(clip->frames());
  passing_ = nullptr;
  if (encoder_ && encoder_->clip() == clip) encoder = std::move(encoder_);
  std::string error;
  // An ended capture is written no more: the work reads it as it encodes.
  if (!encoder && recorder_->recording())
    encoder = RecordingEncoder::open(*runtime().platform().background, clip, recordingBitRate, &error);
  else if (!encoder)
    encoder = RecordingEncoder::openFinished(*runtime().platform().background, clip, recordingBitRate, &error);
  if (!encoder) return notSaved("The recording could not be saved as " + name + ": " + error);
  Save save;
  std::shared_ptr<PendingTranscript> transcript;
  if (auto* speech = getComponent<SpeechToText>(); speech && speech->endCapture(clip)) {
    // A transcript still owed for an earlier save is given up: its capture's transcription is
    // the one just ended, and that save settles with its file.
    if (transcript_) {
      transcript_->dropped = true;
      if (transcript_->saved) transcript_->settled.complete(*transcript_->saved);
    }
    transcript_ = transcript = std::make_shared<PendingTranscript>();
    transcript->session = session;
    transcript->clip = clip;
    transcript->settled = save.settled;
  }
  saves_->add(std::move(encoder), recordingFile(session),
              [name, transcript, save](const Result<SavedRecording>& saved) mutable {
                if (!saved)
                  logError("The recording could not be saved as " + name + ": " + saved.error().message);
                save.file.complete(saved);
                if (transcript && saved && !transcript->dropped) {
                  transcript->saved = saved;
                  return;
                }
                save.settled.complete(saved);
                if (transcript) transcript->saved = saved;
              });
  lastSave_ = save;
  return save;
}

void SoundRecordingManager::abandonRecording() {
  if (ensureRecorder().recording()) stopRecording();
  // Nothing will take its encoding or its samples.
  if (passing_ == recorder_->clip()) {
    passing_ = nullptr;
    encoder_.reset();
  }
  auto* speech = getComponent<SpeechToText>();
  if (speech && recorder_->clip() && speech->abandonCapture(recorder_->clip()))
    logLine("The recording was left unsaved; its transcription stopped");
}

void SoundRecordingManager::uploadRecording(int session) { start(Upload(session)); }

// Kept before it leaves, like every upload of the app, so that a kill or a lost reply does not
// lose the recording.
Step<> SoundRecordingManager::Upload(int session) {
  const std::string name = recordingFileName(session);
  if (lastSave_) co_await lastSave_->file;
  auto reading = readForUpload(runtime(), recordingFile(session));
  UploadFile read = co_await reading;
  if (!read.bytes) {
    logError("No recording " + name + " to upload");
    co_return;
  }
  const ServiceConfig& config = runtime().context<ServiceClient>().config();
  UploadForm upload{UploadBase::legacy, "uploadRecording.php",
                    {FormField{"userId", config.LegacyUserId}}, FilePart{"file", name, std::move(*read.bytes)}};
  nameUpload(upload, read.checksum);
  KeptUpload kept = co_await keepBeforeSending(*this, upload);
  SentUpload sent = co_await sendUpload(*this, std::move(upload), kept);
  if (!sent.reply) co_return;
  if (formPostFailed(*sent.reply)) {
    logFailure(*sent.reply);
    co_return;
  }
  logReply("Form upload complete! ", *sent.reply);
}

std::filesystem::path SoundRecordingManager::recordingFile(int session) const {
  return runtime().platform().device->persistentDataPath() / recordingFileName(session);
}

double SoundRecordingManager::restsUntil() const {
  const bool passing = passing_ && recorder_ && passedOn_ < recorder_->reached();
  return encoder_ || passing || transcript_ ? 0 : restsForGood;
}

// ---- keyboard shortcuts ------------------------------------------------------------------

void SoundRecordingManager::onUpdate() {
  // What the microphone never reached is handed over by the save, if one comes: a capture
  // stopped early and left costs nothing for the rest of its planned length.
  if (passing_ && recorder_ && recorder_->clip() == passing_) passOn(recorder_->reached());
  keepTranscript();
  const Keyboard* keys = runtime().platform().keyboard;
  if (keys->keyDown('R')) startRecording(10);
  if (keys->keyDown('S')) stopRecording();
  if (keys->keyDown('P')) listenRecording();
  if (keys->keyDown('U')) saveRecording(0);
}

void SoundRecordingManager::describe(ComponentTable<SoundRecordingManager>& t) {
  t.field("autoPlay", &SoundRecordingManager::autoPlay)
      .field("transcribeWhileRecording", &SoundRecordingManager::transcribeWhileRecording)
      .op("startRecording", &SoundRecordingManager::startRecording)
      .op("stopRecording", &SoundRecordingManager::stopRecording)
      .op("listenRecording", &SoundRecordingManager::listenRecording)
      .op("saveRecording", &SoundRecordingManager::saveFromScene)
      .op("uploadRecording", &SoundRecordingManager::uploadRecording);
}

}  // namespace rehearse
