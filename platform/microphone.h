#pragma once
// Microphone capture into a clip of fixed length: start fills the clip from its beginning as
// sound arrives; end stops the capture and keeps what was recorded.
#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse {

// The sample rates a device can capture at; 0 to 0 when the device does not say.
struct FrequencyRange {
  int min = 0;
  int max = 0;
};

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual std::vector<std::string> devices() const = 0;
  virtual FrequencyRange frequencyRange(const std::string& device) const = 0;
  // A clip of lengthSeconds * frequency frames held as AudioClip::captured, silent until the
  // capture writes it.
  // Null when the device cannot be opened.
  virtual AudioClipPtr start(const std::string& device, bool loop, int lengthSeconds, int frequency) = 0;
  virtual void end(const std::string& device) = 0;
  virtual bool isRecording(const std::string& device) const = 0;
  // Frames written so far into the current clip.
  virtual int position(const std::string& device) const = 0;
};

}  // namespace rehearse
