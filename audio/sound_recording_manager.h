#pragma once
// Records the user's voice for the practice flows: drives the microphone recorder and the
// audio source of its own object, plays the recording back and saves it as
// "presentation" + session + ".mp3" in the persistent data folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "audio/microphone_recorder.h"
#include "audio/recording_encoder.h"
#include "engine/component.h"
#include "engine/component_type.h"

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
  void listenRecording();
  // Encodes the current recording at 64 kbps and replaces the session's file. The capture's
  // samples are encoded as they arrive, away from the UI thread, so the save only encodes the
  // last moments and ends the stream; the file is written shortly after the call, and
  // saving() holds until it has been. With nothing recorded yet, or when the file cannot be
  // written, an error line is logged and the file already there stays as it was.
  void saveRecording(int session);
  // A save asked for has not been written yet: whoever reads the file waits for it.
  bool saving() const { return saves_->busy(); }
  // The transcript of the last save is still to be written; a scene that goes away after its
  // save waits for this too, so the transcript travels with the recording.
  bool savingTranscript() const { return transcript_ != nullptr; }
  // A practice left before its save (back, cancel, the menu): the microphone stops, and so does
  // the capture's transcription, which no save will take.
  void abandonRecording();
  // Sends the session's file to the legacy practice server.
  void uploadRecording(int session);

  const MicrophoneRecorder* recorder() const { return recorder_.get(); }

  // A new recorder each time the manager is enabled; its handlers listen only while it is.
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;
  static void describe(ComponentTable<SoundRecordingManager>& t);

 private:
  Step<> Upload(int session);
  void OnInit(bool success);
  void OnError(const std::string& message);
  void OnRecordingFinish(const AudioClipPtr& clip);
  void OnRecordingSaved(const std::string& path);

  struct PendingTranscript {
    int session = 0;
    AudioClipPtr clip;
    std::optional<std::uint64_t> checksum;  // of the file, once written
    bool failed = false;                    // the file was not written
  };
  void transcribeCapture();
  void keepTranscript();
  MicrophoneRecorder& ensureRecorder();
  std::filesystem::path recordingFile(int session) const;

  std::unique_ptr<MicrophoneRecorder> recorder_;
  // The current capture's encoding, until a save takes it over.
  std::unique_ptr<RecordingEncoder> encoder_;
  std::shared_ptr<RecordingSaves> saves_ = std::make_shared<RecordingSaves>();
  std::shared_ptr<PendingTranscript> transcript_;
  AudioSource* audioSource = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace rehearse
