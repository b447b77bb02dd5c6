#pragma once
// The microphone recorder: a plain object over the platform's microphone capture that keeps
// the current recording and tells every listener of the class about it.
#include <string>

#include "engine/signal.h"
#include "platform/audio_clip.h"
#include "platform/microphone.h"

namespace rehearse {

class AudioSource;

class MicrophoneRecorder {
 public:
  // Class-wide: every recorder raises into the same events, so two scenes' managers hear
  // each other's recorders. Each is raised inside the operation that causes it.
  struct Events {
    Signal<bool> initialised;
    Signal<const AudioClipPtr&> finished;
    Signal<const std::string&> error;
    // Raised by a recorder's own file saving, which this app does not use.
    Signal<const std::string&> saved;
  };
  static Events& events();

  explicit MicrophoneRecorder(Microphone* microphone) : microphone_(microphone) {}

  // Takes device 0 and probes it; without one, raises error "Microphone not found." and stays
  // not ready.
  void initialise();
  // A new clip of lengthSeconds × frequency frames becomes the current clip, even mid-capture;
  // the previous clip raises no finished event.
  void startCapture(bool loop, int lengthSeconds, int frequency);
  // The clip keeps the length fixed at start; what the capture did not reach stays silent.
  void stopCapture();
  // Ends the capture where it has got to: the clip keeps only the frames captured so far, so
  // it holds the recording up to this moment and no silence after it.
  void stopCaptureHere();
  void playRecorded(AudioSource& source) const { playClip(clip_, source); }
  static void playClip(const AudioClipPtr& clip, AudioSource& source);

  bool ready() const { return ready_; }
  // The device's sample rates as the probe found them; a device that reports none can take up
  // to 44100 Hz.
  FrequencyRange frequencies() const { return frequencies_; }
  bool recording() const { return recording_; }
  // The microphone is still writing the clip: recording, and not yet at the clip's end.
  bool capturing() const;
  bool recorded() const { return recorded_; }
  const AudioClipPtr& clip() const { return clip_; }
  // Frames of the current clip that are final: those the capture has written so far, all of
  // them once it has stopped or run to its end.
  std::size_t captured() const;
  // Frames of the current clip the microphone reached: captured() while it records; after an
  // early stop, only those it wrote, not the silence after them.
  std::size_t reached() const { return recording_ ? captured() : reached_; }

 private:
  void probe();
  void endCapture(bool cut);

  Microphone* microphone_;
  std::string device_;
  FrequencyRange frequencies_;
  bool ready_ = false;
  bool recording_ = false;
  bool recorded_ = false;
  AudioClipPtr clip_;
  std::size_t reached_ = 0;
};

}  // namespace rehearse
