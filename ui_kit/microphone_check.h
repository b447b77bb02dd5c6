#pragma once
// Whether a practice could record: a microphone is present and, on a phone that asks, the app
// may use it. Header-only, like the other rules the modules share.
#include <string>

#include "platform/device.h"
#include "platform/microphone.h"
#include "platform/platform.h"

namespace rehearse {

inline constexpr const char* recordAudioPermission = "android.permission.RECORD_AUDIO";

inline bool microphoneUsable(const Platform& platform) {
  if (platform.device && platform.device->platformKind() == PlatformKind::Android &&
      !platform.device->hasPermission(recordAudioPermission))
    return false;
  return platform.microphone && !platform.microphone->devices().empty();
}

// A retry on a phone that refused the microphone asks for it again.
inline void askForMicrophoneAgain(Platform& platform) {
  Device& device = *platform.device;
  if (device.platformKind() == PlatformKind::Android && !device.hasPermission(recordAudioPermission))
    device.requestPermission(recordAudioPermission);
}

}  // namespace rehearse
