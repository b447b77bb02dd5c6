// InterpretingEvents: the one video player of the module behind its surfaces (lecture,
// introduction, non-VR practice, full screen): starting a video, its controls, seeking, the
// surfaces taking the video's shape once it plays, and the full-screen overlay that follows the
// phone's orientation while the app itself stays in portrait.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/activity_log.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "ui_kit/video_surfaces.h"
#include "interpreting/interpreting_events.h"
#include "ui_kit/practice_problem_texts.h"
#include "platform/device.h"

namespace rehearse {
namespace {

Image* imageOf(Component* component) {
  return component ? component->getComponent<Image>() : nullptr;
}

// Only the normal-speed pictures exist per language.
void showSpeed(Button* half, Image* normal, Button* fast, float speed, const std::string& lang) {
  setPicture(imageOf(half), speed < 1 ? "btn_speed_1_on" : "btn_speed_1_off");
  setPicture(normal, (speed == 1 ? "btn_speed_2_on_" : "btn_speed_2_off_") + lang);
  setPicture(imageOf(fast), speed > 1 ? "btn_speed_3_on" : "btn_speed_3_off");
}

void setSlider(Slider* slider, float value) {
  if (slider) slider->setValue(value);
}

void makeInteractable(Component* button) {
  if (auto* control = button ? button->getComponent<Button>() : nullptr) control->interactable = true;
}

}  // namespace

// ---- starting a video ----------------------------------------------------------------------

void InterpretingEvents::goVideoLecture() {
  setPicture(VLModuleTitle, lang + "/interpretingTitleM" + std::to_string(currentModule));
  if (RectTransform* surface = surfaceRect(videoLectureRawImage)) surface->sizeDelta.y = 0;
  showOnly(panelVideoLecture);
  startVideo(moduleItem("video"));
  start(activityLog(*this, panelLoading,
                    {std::string(activity::interpreting), currentModule, exerciseTag(), "lecture"}));
  armBackGuard();
}

void InterpretingEvents::goIntro() {
  setPanelActive(panelIntro, true);
  setPanelActive(panelPracticeIcons, false);
  if (RectTransform* surface = surfaceRect(introRawImage)) surface->sizeDelta.y = 0;
  startVideo(exerciseItem(2));
  start(activityLog(*this, panelLoading,
                    {std::string(activity::interpreting), currentModule, exerciseTag(), "intro"}));
  armBackGuard();
}

// The surfaces were given no height by the caller: they stay empty until the first played
// frame says how large the video is.
void InterpretingEvents::startVideo(const std::string& path) {
  setPanelActive(panelLoading, true);
  videoPlayer->setUrl(mediaUrlOf(path));
  videoPlayer->prepare();
  videoPlayer->play();
  speedTapped(1);
  setVideoAspectRatio = true;
}

// A stream that cannot be played never gives the first frame that ends the loading, so the
// loading goes now and the user is told; the panel's own controls (back, the ready overlay's
// cancel) lead on from there.
void InterpretingEvents::videoFailed(const std::string& reason) {
  log::error("The video could not be played: " + reason);
  if (!isOpen(panelVideoLecture) && !isOpen(panelIntro) && !isOpen(panelNonVR)) return;
  setPanelActive(panelLoading, false);
  // The practice cannot go on without its source: the message stays until the user chooses.
  if (isOpen(panelNonVR))
    showNonVRProblem(videoProblemText(lang));
  else
    showVideoProblem();
}

void InterpretingEvents::showVideoProblem() { showProblem(videoProblemText(lang)); }

// ---- the controls --------------------------------------------------------------------------

void InterpretingEvents::speedTapped(float speed) {
  videoPlayer->setPlaybackSpeed(speed);
  showSpeed(VLBtnHalfSpeed, VLBtnNormalSpeed, VLBtnFastSpeed, speed, lang);
  showSpeed(introBtnHalfSpeed, introBtnNormalSpeed, introBtnFastSpeed, speed, lang);
}

void InterpretingEvents::playPauseTapped() { playOrPause(videoPlayer); }

void InterpretingEvents::onSliderBeginDrag() {
  videoPlayer->pause();
}

void InterpretingEvents::onSliderEndDrag() { seekTo(VLSliderPlayTime); }
void InterpretingEvents::onSliderEndDrag2() { seekTo(introSliderPlayTime); }

void InterpretingEvents::seekTo(Slider* slider) {
  if (!slider) return;
  auto frame = std::int32_t(double(slider->value) * double(videoPlayer->frameCount()));
  videoPlayer->setFrame(frame);
  log::info(std::to_string(frame));
  start(resumePlayVideo());
}

// The player needs a moment at its new position before it plays on smoothly.
Step<> InterpretingEvents::resumePlayVideo() {
  co_await wait(resumeDelaySeconds);
  videoPlayer->play();
}

void InterpretingEvents::setFullScreenVideo() {
  setPanelActive(FSVideo, true);
  setRotation(FSVideoRawImage, 270);
}

// A tap on the full-screen video, or the back key, leaves it; the phone may stay turned.
void InterpretingEvents::leaveFullScreenVideo() { setPanelActive(FSVideo, false); }

// ---- every frame ---------------------------------------------------------------------------

void InterpretingEvents::onUpdate() {
  videoPlayerWork();
  nonVRPracticeWork();
  orientationWork();
  // Last, so that a pending upload starts from a frame whose panels are settled.
  pendingUploadWork();
}

// Each of the per-frame works below has something to do only in these states; the rest of
// the time its poll changes nothing.
double InterpretingEvents::restsUntil() const {
  bool playing = videoPlayer->isPlaying();
  bool practiceEnding = isOpen(panelNonVR) && voiceRecording;
  bool turned = runtime().platform().device->deviceOrientation() != lastOrientation;
  if (playing || practiceEnding || turned || uploadOwed()) return 0;
  return layoutRestsUntil(*this);
}

void InterpretingEvents::videoPlayerWork() {
  // Every surface shows the player's latest frame; a new frame is a new texture.
  TexturePtr frame = videoPlayer->texture();
  for (RawImage* surface : {videoLectureRawImage, introRawImage, nonVRRawImage, FSVideoRawImage})
    if (surface) surface->texture = frame;

  if (!videoPlayer->isPlaying()) {
    counter = 0;
    for (Button* button : {VLBtnPlayPause, introBtnPlayPause}) setPicture(imageOf(button), "btn_play");
    return;
  }
  ++counter;
  for (Button* button : {VLBtnPlayPause, introBtnPlayPause}) setPicture(imageOf(button), "btn_pause");
  if (counter % framesPerSliderUpdate == 0) {
    float position = playedFraction(*videoPlayer);
    for (Slider* slider : {VLSliderPlayTime, introSliderPlayTime, nonVRSliderPlayTime})
      setSlider(slider, position);
  }
  // A player may report playing before it has decoded a picture; the shape waits for one.
  if (setVideoAspectRatio && frame && frame->width > 0 && frame->height > 0) sizeSurfacesFor(*frame);
}

void InterpretingEvents::sizeSurfacesFor(const Texture& frame) {
  float W = float(frame.width), Hv = float(frame.height);
  log::info("video " + std::to_string(frame.width) + " x " + std::to_string(frame.height) + ", " +
            std::to_string(W / Hv));
  fitToWidth(videoLectureRawImage, VLVideoControls, W, Hv);
  fitToHeight(FSVideoRawImage, W, Hv);
  fitToWidth(introRawImage, introVideoControls, W, Hv);
  fitToWidth(nonVRRawImage, nonVRVideoControls, W, Hv);
  for (Slider* slider : {VLSliderPlayTime, introSliderPlayTime, nonVRSliderPlayTime})
    setSlider(slider, 0);
  for (Component* button : std::initializer_list<Component*>{
           introBtnPlayPause, introBtnHalfSpeed, introBtnNormalSpeed, introBtnFastSpeed,
           introBtnFullscreen, nonVRBtnFullscreen})
    makeInteractable(button);
  setPanelActive(panelLoading, false);
  // The non-VR practice waits at its first frame for the user to start it.
  if (isOpen(panelNonVR)) videoPlayer->pause();
  setVideoAspectRatio = false;
}

// The screen stays in portrait; the full-screen surface turns instead.
void InterpretingEvents::orientationWork() {
  DeviceOrientation now = runtime().platform().device->deviceOrientation();
  if (now == lastOrientation) return;
  bool playerShown = isOpen(panelVideoLecture) || isOpen(panelIntro) || isOpen(panelNonVR);
  turnFullScreen(now, playerShown, FSVideo, FSVideoRawImage);
  lastOrientation = now;
}

}  // namespace rehearse
