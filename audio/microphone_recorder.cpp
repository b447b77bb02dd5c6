#include "audio/microphone_recorder.h"

#include <algorithm>

#include "engine/audio_source.h"

namespace rehearse {
namespace {

bool hasDevice(const Microphone* microphone) { return microphone && !microphone->devices().empty(); }

constexpr int probeSeconds = 10;
constexpr int probeFrequency = 4400;
constexpr int anyRateMaximum = 44100;

}  // namespace

MicrophoneRecorder::Events& MicrophoneRecorder::events() {
  static Events events;
  return events;
}

void MicrophoneRecorder::initialise() {
  if (!hasDevice(microphone_)) {
    events().error.raise("Microphone not found.");
    return;
  }
  device_ = microphone_->devices().front();
  probe();
  ready_ = true;
  events().initialised.raise(true);
}

// The device is opened and closed once before any practice records on it, so its set-up is over
// by the first capture. The probe's clip is not kept.
void MicrophoneRecorder::probe() {
  frequencies_ = microphone_->frequencyRange(device_);
  microphone_->start(device_, false, probeSeconds, probeFrequency);
  microphone_->end(device_);
  if (frequencies_.min == 0 && frequencies_.max == 0) frequencies_.max = anyRateMaximum;
}

void MicrophoneRecorder::startCapture(bool loop, int lengthSeconds, int frequency) {
  // Without a device there is nothing to capture from; the clip is dropped so that a later
  // save cannot pass an earlier recording off as this one.
  if (!hasDevice(microphone_)) {
    clip_ = nullptr;
    events().error.raise("Microphone not found.");
    return;
  }
  if (device_.empty()) device_ = microphone_->devices().front();
  clip_ = microphone_->start(device_, loop, lengthSeconds, frequency);
  recording_ = clip_ != nullptr;
  recorded_ = false;
  reached_ = 0;
  if (!clip_) events().error.raise("Microphone could not be opened.");
}

void MicrophoneRecorder::stopCapture() { endCapture(false); }

void MicrophoneRecorder::stopCaptureHere() { endCapture(true); }

// The microphones write the clip on the UI thread and not at all once ended, so the clip can be
// cut after the end.
void MicrophoneRecorder::endCapture(bool cut) {
  std::size_t frames = captured();
  reached_ = frames;
  if (microphone_ && !device_.empty()) microphone_->end(device_);
  if (cut && clip_) clip_->keepFrames(frames);
  recording_ = false;
  recorded_ = true;
  events().finished.raise(clip_);
}

bool MicrophoneRecorder::capturing() const {
  return recording_ && microphone_ && microphone_->isRecording(device_);
}

std::size_t MicrophoneRecorder::captured() const {
  if (!clip_) return 0;
  if (!recording_ || !microphone_->isRecording(device_)) return clip_->frames();
  return std::min(std::size_t(std::max(microphone_->position(device_), 0)), clip_->frames());
}

// Stopping before any capture finishes with no clip; that must not take away what the source
// holds.
void MicrophoneRecorder::playClip(const AudioClipPtr& clip, AudioSource& source) {
  if (!clip) return;
  source.clip = clip;
  source.play();
}

}  // namespace rehearse
