// PublicSpeakingEvents: the lecture video of a module, its controls, the surfaces taking the
// video's shape once it plays, and the full-screen view that follows the phone's orientation
// while the app itself stays in portrait.
#include <cstdint>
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
#include "speaking/public_speaking_events.h"

namespace rehearse {
namespace {

Image* imageOf(Component* component) {
  return component ? component->getComponent<Image>() : nullptr;
}

}  // namespace

void PublicSpeakingEvents::goVideoLecture() {
  videoPlayer->stop();
  setPicture(mainMenu, "EN/PSMenu3");
  setPicture(VLModuleTitle, lang + "/PSTitleM" + std::to_string(currentModule));
  if (RectTransform* surface = surfaceRect(videoLectureRawImage)) surface->sizeDelta.y = 0;
  showOnly(panelVideoLecture);
  showCatalogueState(true);
  std::string url = contentJson["Media_baseURL"].string() +
                    contentJson["modules"][currentModule - 1]["video"].string();
  log::info(url);
  setPanelActive(panelLoading, true);
  videoPlayer->setUrl(url);
  videoPlayer->prepare();
  videoPlayer->play();
  speedTapped(1);
  setVideoAspectRatio = true;
  start(activityLog(*this, panelLoading,
                    {std::string(activity::publicSpeaking), currentModule, std::nullopt, "lecture"}));
}

// A stream that cannot be played never gives the first frame that ends the loading; the
// interpreting controller, which shares the player, has logged the reason.
void PublicSpeakingEvents::lectureFailed() {
  if (!isOpen(panelVideoLecture)) return;
  setPanelActive(panelLoading, false);
  IE->showVideoProblem();
}

void PublicSpeakingEvents::playPauseTapped() { playOrPause(videoPlayer); }

void PublicSpeakingEvents::onSliderBeginDrag() { videoPlayer->pause(); }

void PublicSpeakingEvents::onSliderEndDrag() {
  auto count = videoPlayer->frameCount();
  auto frame = std::int64_t(double(VLSliderPlayTime->value) * double(count));
  videoPlayer->setFrame(frame);
  log::info(std::to_string(frame) + " " + std::to_string(count));
  start(resumePlayVideo());
}

// The player needs a moment at its new position before it plays on smoothly.
Step<> PublicSpeakingEvents::resumePlayVideo() {
  co_await wait(resumeDelaySeconds);
  videoPlayer->play();
}

void PublicSpeakingEvents::speedTapped(float speed) {
  videoPlayer->setPlaybackSpeed(speed);
  setPicture(imageOf(VLBtnHalfSpeed), speed < 1 ? "btn_speed_1_on2" : "btn_speed_1_off");
  setPicture(imageOf(VLBtnNormalSpeed), speed == 1 ? "btn_speed_2_on2" : "btn_speed_2_off");
  setPicture(imageOf(VLBtnFastSpeed), speed > 1 ? "btn_speed_3_on2" : "btn_speed_3_off");
}

void PublicSpeakingEvents::setFullScreenVideo() {
  setPanelActive(FSVideo, true);
  setRotation(FSVideoRawImage, 270);
}

// A tap on the full-screen video, or the back key, leaves it; the phone may stay turned.
void PublicSpeakingEvents::leaveFullScreenVideo() { setPanelActive(FSVideo, false); }

// ---- every frame ---------------------------------------------------------------------------

// Each of the per-frame works has something to do only in these states; the rest of the
// time its poll changes nothing.
double PublicSpeakingEvents::restsUntil() const {
  bool playing = isOpen(panelVideoLecture) && videoPlayer->isPlaying();
  bool turned = runtime().platform().device->deviceOrientation() != lastOrientation1;
  if (playing || turned || exitValuesOwed()) return 0;
  return layoutRestsUntil(*this);
}

void PublicSpeakingEvents::videoPlayerWork() {
  // The player is shared with the interpreting module: only this module's lecture is ours.
  if (!isOpen(panelVideoLecture)) {
    counter = 0;
    return;
  }
  TexturePtr frame = videoPlayer->texture();
  for (RawImage* surface : {videoLectureRawImage, FSVideoRawImage})
    if (surface) surface->texture = frame;
  if (!videoPlayer->isPlaying()) {
    counter = 0;
    setPicture(imageOf(VLBtnPlayPause), "btn_play2");
    return;
  }
  ++counter;
  setPicture(imageOf(VLBtnPlayPause), "btn_pause2");
  if (counter % framesPerSliderUpdate == 0)
    VLSliderPlayTime->setValue(playedFraction(*videoPlayer));
  // A player may report playing before it has decoded a picture; the shape waits for one.
  if (setVideoAspectRatio && frame && frame->width > 0 && frame->height > 0) sizeSurfacesFor(*frame);
}

void PublicSpeakingEvents::sizeSurfacesFor(const Texture& frame) {
  float W = float(frame.width), H = float(frame.height);
  log::info(std::to_string(frame.width) + " " + std::to_string(frame.height) + " " +
            std::to_string(frame.height / frame.width));
  fitToWidth(videoLectureRawImage, VLVideoControls, W, H);
  fitToHeight(FSVideoRawImage, W, H);
  VLSliderPlayTime->setValue(0);
  setPanelActive(panelLoading, false);
  setVideoAspectRatio = false;
}

void PublicSpeakingEvents::orientationWork() {
  DeviceOrientation now = runtime().platform().device->deviceOrientation();
  if (now == lastOrientation1) return;
  turnFullScreen(now, isOpen(panelVideoLecture), FSVideo, FSVideoRawImage);
  lastOrientation1 = now;
}

}  // namespace rehearse
