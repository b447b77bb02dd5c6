#include "audio/main_events.h"

#include <cmath>

#include "audio/sound_recording_manager.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "platform/keyboard.h"

namespace rehearse {
namespace {

void setOpen(Object* object, bool open) {
  if (object) object->setActive(open);
}

// A segment is captured for its duration in whole seconds, into a clip made whole when the
// capture starts. Under one second there is nothing to capture, and the shortest durations end
// the segment before its delayed capture has even begun, so the previous segment's recording
// would be saved under this one's number; beyond an hour the clip no longer fits a phone.
constexpr double shortestSegment = 1;
constexpr double longestSegment = 3600;

bool recordable(const Json& duration) {
  if (!duration.isNumber()) return false;
  const double seconds = duration.number();
  return std::isfinite(seconds) && seconds >= shortestSegment && seconds <= longestSegment;
}

}  // namespace

// ---- start and the timing list -----------------------------------------------------------

void MainEvents::onStart() {
  setOpen(phoneCameraScreen, false);
  setOpen(recordingIndicator, false);
  if (auto* cameras = runtime().platform().cameras) {
    webcamTexture = cameras->openDefault();
    if (auto* surface = phoneCameraScreen ? phoneCameraScreen->getComponent<RawImage>() : nullptr)
      surface->texture = webcamTexture->texture();
    webcamTexture->play();
  }
  if (!recordingManager()) log::error("MainEvents on " + object().path() + ": no SoundRecordingManager to record with");
  start(requestWebContents());
}

void MainEvents::onDestroy() {
  if (webcamTexture) webcamTexture->stop();
}

Step<> MainEvents::requestWebContents() {
  auto& service = runtime().context<ServiceClient>();
  Reply reply = co_await service.getText(service.config().LegacyBaseUrl + "practiceScene.php");
  if (documentGetFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  log::info(reply.text());
  Json document = Json::parse(reply.text());
  timeCodeJson = document["timeCode"];
  log::info(document.text());
}

// ---- every frame -------------------------------------------------------------------------

void MainEvents::onUpdate() {
  showCameraSurfaceWhileLookingDown();
  pauseAtPausePoint();
  runSegmentTimer();
  if (runtime().platform().keyboard->keyDown('A')) startPractice();
}

void MainEvents::showCameraSurfaceWhileLookingDown() {
  const auto* camera = mainCamera ? mainCamera->getComponent<Transform>() : nullptr;
  if (!camera) return;
  const float tilt = camera->localEulerAngles.x;
  setOpen(phoneCameraScreen, tilt >= 45 && tilt <= 90);
}

// Without a timing list (no reply yet, a failed request, a reply without "timeCode") there is
// no pause point, and the track simply plays on.
void MainEvents::pauseAtPausePoint() {
  if (!voicePlaybackTrack || !voicePlaybackTrack->isPlaying()) return;
  const Json segment = timeCodeJson[currentVoiceSession];
  if (!segment["pauseAt"].exists() || segment["pauseAt"].number() > voicePlaybackTrack->time()) return;
  if (!recordable(segment["duration"])) {
    skipSegment(segment["duration"]);
    return;
  }
  voicePlaybackTrack->pause();
  currentSessionRecordLength = static_cast<float>(segment["duration"].number());
  recordTimeCount = 0.01f;
  log::info("Start Record");
  start(delayRecording());
}

Step<> MainEvents::delayRecording() {
  co_await wait(0.2);
  if (auto* manager = recordingManager()) manager->startRecording(static_cast<int>(currentSessionRecordLength));
}

void MainEvents::runSegmentTimer() {
  if (recordTimeCount <= 0) return;
  recordTimeCount += static_cast<float>(runtime().deltaTime());
  // Nearest whole number with halves to even: shown in the first half of each second.
  setOpen(recordingIndicator, std::nearbyint(recordTimeCount) <= recordTimeCount);
  if (recordTimeCount >= currentSessionRecordLength) endSegment();
}

void MainEvents::endSegment() {
  recordTimeCount = 0;
  log::info("Stop Record");
  setOpen(recordingIndicator, false);
  if (auto* manager = recordingManager()) {
    manager->stopRecording();
    manager->saveRecording(currentVoiceSession);
  }
  if (nextSegment()) voicePlaybackTrack->unPause();
}

// The track does not pause and nothing is recorded or saved for the segment: the practice goes
// on to the next pause point as if the segment had been answered, or ends after the last.
void MainEvents::skipSegment(const Json& duration) {
  const std::string given = duration.exists() ? duration.text() : "missing";
  log::error("Segment " + std::to_string(currentVoiceSession) +
             " of the timing list is skipped: its duration (" + given +
             ") is not a number of seconds from " + std::to_string(int(shortestSegment)) + " to " +
             std::to_string(int(longestSegment)));
  nextSegment();
}

bool MainEvents::nextSegment() {
  if (currentVoiceSession < static_cast<int>(timeCodeJson.count()) - 1) {
    ++currentVoiceSession;
    return true;
  }
  setOpen(startPracticeButton, true);
  currentVoiceSession = 0;
  voicePlaybackTrack->stop();
  return false;
}

// ---- controls ----------------------------------------------------------------------------

void MainEvents::startPractice() {
  setExposure(1);
  setOpen(startPracticeButton, false);
  if (voicePlaybackTrack) voicePlaybackTrack->play();
}

// Neither stops nor saves a recording under way: only the track and the timer stop.
void MainEvents::stopPractice() {
  setExposure(0.2f);
  if (voicePlaybackTrack) voicePlaybackTrack->stop();
  recordTimeCount = 0;
}

void MainEvents::playVideo() {
  if (auto* video = videoPlayer()) video->play();
}

void MainEvents::stopVideo() {
  if (auto* video = videoPlayer()) video->stop();
}

void MainEvents::togglePlayVideo() {
  auto* video = videoPlayer();
  if (!video) return;
  if (!video->isPlaying()) {
    video->play();
    return;
  }
  video->setTime(0);
  video->stop();
}

// ---- what the scene gives this controller ------------------------------------------------

// The scene gives this object a recording manager; without one the segments are timed but
// nothing is recorded, and the start says so once.
SoundRecordingManager* MainEvents::recordingManager() const { return getComponent<SoundRecordingManager>(); }

VideoPlayer* MainEvents::videoPlayer() const {
  return videoPlayerObject ? videoPlayerObject->getComponent<VideoPlayer>() : nullptr;
}

void MainEvents::setExposure(float exposure) {
  if (auto* sky = getComponent<Skybox>()) sky->setFloat("_Exposure", exposure);
}

void MainEvents::describe(ComponentTable<MainEvents>& t) {
  t.field("player", &MainEvents::player)
      .field("phoneCameraScreen", &MainEvents::phoneCameraScreen)
      .field("mainCamera", &MainEvents::mainCamera)
      .field("voicePlaybackTrack", &MainEvents::voicePlaybackTrack)
      .field("startPracticeButton", &MainEvents::startPracticeButton)
      .field("recordingIndicator", &MainEvents::recordingIndicator)
      .field("videoPlayerObject", &MainEvents::videoPlayerObject)
      .op("startPractice", &MainEvents::startPractice)
      .op("stopPractice", &MainEvents::stopPractice)
      .op("playVideo", &MainEvents::playVideo)
      .op("stopVideo", &MainEvents::stopVideo)
      .op("togglePlayVideo", &MainEvents::togglePlayVideo);
}

}  // namespace rehearse
