#pragma once
// The interpreting practice inside the VR booth: the exercise's panorama, the source speech
// (the voice track) downloaded once the room has been turned to the user, then practices that
// play it while the microphone records the interpretation for the track's length. Looking down
// while the source plays shows the phone camera's picture for notes. Saving and leaving leaves
// "presentation0.mp3" and a pending-upload mark for the interpreting panel scene.
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"
#include "vr/gaze_sampling.h"
#include "vr/practice_scene.h"

namespace rehearse {

class AudioSource;
class CameraTexture;
class TextMesh;

class InterpretingVREvents : public Component {
 public:
  Object* mainCamera = nullptr;
  Object* phoneCameraScreen = nullptr;
  AudioSource* voicePlaybackTrack = nullptr;
  Object* startPracticeButton = nullptr;
  Object* recordingIndicator = nullptr;
  Object* panelEndRecording = nullptr;
  Object* panelLoading = nullptr;
  TextMesh* text1 = nullptr;
  TextMesh* text2 = nullptr;
  TextMesh* text3 = nullptr;
  TextMesh* btnStart = nullptr;
  TextMesh* btnRetry = nullptr;
  TextMesh* btnSave = nullptr;
  TextMesh* btnExit = nullptr;
  TextMesh* noteTaking = nullptr;
  TextMesh* noteTakingShadow = nullptr;
  // Above the start button on the first visit only: how the gaze buttons work.
  TextMesh* firstVisitHint = nullptr;
  // Says that the voice track could not be loaded and how to leave; hidden until then.
  TextMesh* audioProblemMsg = nullptr;
  // Says that a save and exit wrote nothing; hidden until then.
  TextMesh* saveProblemMsg = nullptr;
  // With the start button: says that no microphone can be used, so the practice did not start.
  TextMesh* microphoneProblemMsg = nullptr;
  // Under the view: recording, and the time left.
  TextMesh* recordingTime = nullptr;

  bool isRecording = false;
  int currentModule = 0;
  std::string currentEx;
  std::string currentLevel;

  void startPractice();
  void stopPractice();
  void saveAndExit();
  void exit();
  void recentered();
  void endVR();

  void onStart() override;
  void onUpdate() override;
  static void describe(ComponentTable<InterpretingVREvents>& t);

 private:
  void showPanorama();
  void setLabels();
  void turnToUser();
  void hideAtStart();
  void noteFirstVisit();
  void showCameraPicture();
  void stopCameraPicture();
  void keepSourceSpeech();
  void logEntry();
  void showAudioProblem();
  Step<> downloadAudioClip(std::string URL);
  Step<> readyPlayAudio();
  Step<> startRecord();
  void abandonPractice();
  Step<> noteSaved(SharedCompletion<Result<SavedRecording>> file);
  Step<> saveWhenWritten();

  std::shared_ptr<CameraTexture> webcamTexture;
  // This visit's saves; only one that wrote the recording lets saving mark it.
  VisitSaves saves_;
  bool leaving_ = false;
  bool firstVisit_ = false;  // the booth's first visit on this phone: the hint shows
  GazeSampling gaze_{report::GazeRoom::Booth, {}};
};

// Whether a local pitch (degrees about x, any turn) looks down far enough to read notes.
bool looksAtNotes(float pitch);

}  // namespace rehearse
