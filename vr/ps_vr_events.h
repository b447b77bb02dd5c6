#pragma once
// The public-speaking practice in the VR room: the presentation's slides on two monitors,
// paged with gaze buttons or keys, and a practice that records the planned speaking time,
// stopped by a countdown or by the user. The exit values left in the settings store tell the
// public-speaking panel whether to upload "presentation0.mp3".
#include <filesystem>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/texture.h"
#include "vr/gaze_sampling.h"
#include "vr/practice_scene.h"

namespace rehearse {

class TextMesh;

class PSVREvents : public Component {
 public:
  Object* mainCamera = nullptr;
  Object* startPracticeButton = nullptr;
  Object* recordingIndicator = nullptr;
  Object* panelEndRecording = nullptr;
  Object* panelLoading = nullptr;
  Object* monitor1 = nullptr;
  Object* monitor2 = nullptr;
  Object* btnNext = nullptr;
  Object* btnLast = nullptr;
  Object* btnStop = nullptr;
  Object* monitor1a = nullptr;
  Object* monitor2a = nullptr;
  Object* btnNextA = nullptr;
  Object* btnLastA = nullptr;
  Object* btnStopA = nullptr;
  Object* dummyCube = nullptr;
  // The end panel's promise to upload, and the label that says a save wrote nothing.
  TextMesh* text2 = nullptr;
  TextMesh* saveProblemMsg = nullptr;
  // With the start button: says that no microphone can be used, so the practice did not start.
  TextMesh* microphoneProblemMsg = nullptr;
  // Under the view: recording, and the time left.
  TextMesh* recordingTime = nullptr;

  int currentSlide = 0;
  int noOfSlides = 0;
  int recordLength = 0;
  float timeCount = -1;
  bool isRecording = false;
  int currentModule = 0;
  std::string currentEx;
  std::string currentLevel;

  void nextSlide();
  void lastSlide();
  void startPractice();
  void stopPractice();
  void saveAndExit();
  void exit();
  void endVR();

  void onStart() override;
  void onUpdate() override;
  static void describe(ComponentTable<PSVREvents>& t);

 private:
  void chooseRoom();
  void changeSlide();
  void keys();
  void countDown();
  void leaveWith(const std::string& exitAction);
  Step<> showSlide(int index);
  void putOnMonitors(const TexturePtr& slide);
  Step<> readyPlayAudio(int practice);
  Step<> startRecord(int practice);
  void abandonPractice();
  void sampleGaze();
  Step<> leaveWhenSaved();

  bool leaving_ = false;
  // Counts the practices started; a timed step of one that has stopped does nothing.
  int practice_ = 0;
  // When the recording file was last written as the scene started: a save that left it so
  // (a full disk) has nothing of this visit to hand over.
  std::optional<std::filesystem::file_time_type> recordingAtStart_;
  // Slides load in the background; only the newest asked for reaches the monitors.
  int slideRequest_ = 0;
  GazeSampling gaze_{report::GazeRoom::Speaking, {}};
};

// The file a slide is read from: "slide" + index + ".jpg", else the same index with another
// extension (the practice record may name one), the newest of them; nothing when there is none.
std::optional<std::filesystem::path> slideFile(const std::filesystem::path& folder, int index);

}  // namespace rehearse
