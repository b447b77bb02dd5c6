#pragma once
// Records the user's voice for the practice flows: drives the microphone recorder and the
// audio source of its own object, plays the recording back and saves it as
// "presentation" + session + ".mp3" in the persistent data folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "audio/microphone_recorder.h"
#include "audio/recording_encoder.h"
#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/step.h"

namespace rehearse {

class AudioSource;

class SoundRecordingManager : public Component {
 public:
  // Every finished recording is played at once through the audio source. Set in the scene.
  bool autoPlay = false;
  // With a speech-to-text component on the manager's object, each capture is transcribed while
  // it records, and a save that ends it leaves "presentation" + session + ".txt" beside the
  // file once the transcription has finished (recording_transcript.h). Set in the scene; off,
  // a recording is transcribed only after its save.
  bool transcribeWhileRecording = true;
  // What the recorder's events said, for whoever wants to look; nothing in the app reads it.
  std::string log;

  void startRecording(int duration);
  void stopRecording();
  // Ends the capture where it has got to: a save then holds the recording up to now rather
  // than the planned length with silence after it.
  void stopRecordingHere();
  void listenRecording();
  // What a save comes to: `file` once the file is written (the checksum of its bytes) or given
  // up (why); `settled` once the transcript of a capture transcribed while it
  // recorded is kept beside it too, which a scene that goes away after its save waits for, so
  // the transcript travels with the recording. Both hold the same outcome.
  struct Save {
    SharedCompletion<Result<SavedRecording>> file;
    SharedCompletion<Result<SavedRecording>> settled;
  };
  // Encodes the current recording at 64 kbps and replaces the session's file. The capture's
  // samples are encoded as they arrive, away from the UI thread, so the save only encodes the
  // last moments and ends the stream; the file is written shortly after the call. Saves are
  // written in the order asked for. With nothing recorded yet, or when the file cannot be
  // written, an error line is logged, the file already there stays as it was and the outcome
  // says why.
  Save saveRecording(int session);
  // A practice left before its save (back, cancel, the menu): the microphone stops, and so does
  // the capture's transcription, which no save will take.
  void abandonRecording();
  // Sends the session's file to the legacy practice server.
  void uploadRecording(int session);

  const MicrophoneRecorder* recorder() const { return recorder_.get(); }

  // The capture's samples as they arrive, in order and each once, from frame `from` of the
  // clip: the same blocks its encoder takes, so that what is worked out of a recording as it
  // records (the report's voice) covers what its file holds. A save hands over the rest of
  // the clip as it then stands; nothing of the capture follows.
  Signal<const AudioClipPtr&, std::size_t, std::span<const float>> heard;

  // A new recorder each time the manager is enabled; its handlers listen only while it is.
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;
  // Busy while it feeds a capture's encoder or waits for a transcript to keep; its keys are
  // input, which wakes the frame loop.
  double restsUntil() const override;
  static void describe(ComponentTable<SoundRecordingManager>& t);

 private:
  Step<> Upload(int session);
  void saveFromScene(int session) { saveRecording(session); }
  Save notSaved(std::string why);
  void OnInit(bool success);
  void OnError(const std::string& message);
  void OnRecordingFinish(const AudioClipPtr& clip);
  void OnRecordingSaved(const std::string& path);

  struct PendingTranscript {
    int session = 0;
    AudioClipPtr clip;
    SharedCompletion<Result<SavedRecording>> settled;
    std::optional<Result<SavedRecording>> saved;  // the file's outcome, once known
    bool dropped = false;                         // a later save's transcript took its place
  };
  void transcribeCapture();
  void passOn(std::size_t toFrame);
  void keepTranscript();
  MicrophoneRecorder& ensureRecorder();
  std::filesystem::path recordingFile(int session) const;

  std::unique_ptr<MicrophoneRecorder> recorder_;
  // The current capture's encoding, until a save takes it over.
  std::unique_ptr<RecordingEncoder> encoder_;
  std::shared_ptr<RecordingSaves> saves_ = std::make_shared<RecordingSaves>();
  std::shared_ptr<PendingTranscript> transcript_;
  // The capture whose samples are passed on as they arrive, and how many frames have been.
  AudioClipPtr passing_;
  std::size_t passedOn_ = 0;
  // The capture last handed to a save: saving it again writes the same recording.
  AudioClipPtr savedClip_;
  // The last save asked for; the legacy upload sends its file once it is written.
  std::optional<Save> lastSave_;
  AudioSource* audioSource = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace rehearse
