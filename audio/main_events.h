#pragma once
// The legacy timed practice: a voice track plays and pauses at each pause point of the
// legacy server's timing list; the user's answer is recorded for the segment's duration and
// saved as one file per segment, and the track goes on to the next pause point.
// A segment whose duration is not a number from 1 to 3600 seconds is skipped with an error in
// the log: the track plays on to the next pause point (or stops, after the last segment) and
// no file is written under that segment's number.
#include <memory>

#include "core/json.h"
#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/camera.h"

namespace rehearse {

class AudioSource;
class SoundRecordingManager;
class VideoPlayer;

class MainEvents : public Component {
 public:
  Object* player = nullptr;  // set in the scene, not used here
  Object* phoneCameraScreen = nullptr;
  Object* mainCamera = nullptr;
  AudioSource* voicePlaybackTrack = nullptr;
  Object* startPracticeButton = nullptr;
  Object* recordingIndicator = nullptr;
  Object* videoPlayerObject = nullptr;
  std::unique_ptr<CameraTexture> webcamTexture;
  Json timeCodeJson;
  int currentVoiceSession = 0;
  float currentSessionRecordLength = 0;
  // Time since the current segment's recording began; 0 while no segment is recorded.
  float recordTimeCount = 0;

  void startPractice();
  void stopPractice();
  void playVideo();
  void stopVideo();
  void togglePlayVideo();

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  static void describe(ComponentTable<MainEvents>& t);

 private:
  Step<> requestWebContents();
  Step<> delayRecording();

  void showCameraSurfaceWhileLookingDown();
  void pauseAtPausePoint();
  void runSegmentTimer();
  void endSegment();
  void skipSegment(const Json& duration);
  // Moves on to the next segment; after the last, ends the practice and returns false.
  bool nextSegment();

  SoundRecordingManager* recordingManager() const;
  VideoPlayer* videoPlayer() const;
  void setExposure(float exposure);
};

}  // namespace rehearse
