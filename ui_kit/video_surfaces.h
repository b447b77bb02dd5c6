#pragma once
// The rules the modules' video players share: the surfaces take the video's shape once its
// first frame is known, the full-screen surface turns with the phone while the app itself stays
// in portrait, and leaving a player rewinds it. Header-only, like the other helpers the modules
// take from entry/.
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "platform/device.h"

namespace rehearse {

// Below the surface, so that the controls never cover the picture.
inline constexpr float videoControlsGap = 10;
// The player needs a moment at a new position before it plays on smoothly.
inline constexpr double resumeDelaySeconds = 0.5;
// The time sliders follow the video every so many played frames.
inline constexpr int framesPerSliderUpdate = 100;

inline RectTransform* surfaceRect(Component* component) {
  return component ? component->getComponent<RectTransform>() : nullptr;
}

// The surface keeps its width and takes the video's shape; its controls go right under it.
inline void fitToWidth(RawImage* surface, RectTransform* controls, float W, float H) {
  RectTransform* rect = surfaceRect(surface);
  if (!rect) return;
  rect->sizeDelta.y = rect->sizeDelta.x * H / W;
  if (controls)
    controls->anchoredPosition.y = rect->anchoredPosition.y - rect->sizeDelta.y - videoControlsGap;
}

// The full-screen surface keeps its height: it lies across the screen turned by 90°.
inline void fitToHeight(RawImage* surface, float W, float H) {
  if (RectTransform* rect = surfaceRect(surface)) rect->sizeDelta.x = rect->sizeDelta.y * W / H;
}

inline void setRotation(RawImage* surface, float degrees) {
  if (RectTransform* rect = surfaceRect(surface)) rect->rotation = degrees;
}

// The phone turned to `now`. With no player shown the full-screen view stays closed; otherwise
// landscape-left opens it turned by 270°, landscape-right by 90°, portrait closes it, and the
// other orientations (upside down, face up, face down) change nothing.
inline void turnFullScreen(DeviceOrientation now, bool playerShown, Object* fullScreen,
                           RawImage* surface) {
  auto show = [fullScreen](bool on) {
    if (fullScreen) fullScreen->setActive(on);
  };
  if (!playerShown) {
    show(false);
  } else if (now == DeviceOrientation::LandscapeLeft || now == DeviceOrientation::LandscapeRight) {
    show(true);
    setRotation(surface, now == DeviceOrientation::LandscapeLeft ? 270 : 90);
  } else if (now == DeviceOrientation::Portrait) {
    show(false);
  }
}

inline void playOrPause(VideoPlayer* player) {
  if (!player) return;
  if (player->isPlaying())
    player->pause();
  else
    player->play();
}

// How far the player is through its video, for its time slider: 0 before it knows its length.
inline float playedFraction(VideoPlayer& player) {
  auto count = player.frameCount();
  return count ? float(double(player.frame()) / double(count)) : 0;
}

// Leaving a player: stopped, at its first frame, the time slider at the start.
inline void rewind(VideoPlayer* player, Slider* slider) {
  if (player) {
    player->stop();
    player->setFrame(0);
  }
  if (slider) slider->setValue(0);
}

}  // namespace rehearse
