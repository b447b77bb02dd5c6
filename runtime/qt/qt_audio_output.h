#pragma once
// Audio playback over QAudioSink: one sink per voice, fed from the clip as 16-bit PCM at the
// clip's own rate and channel count.
#include <QAudioSink>
#include <memory>

#include "platform/audio_output.h"

namespace rehearse {

class ClipReader;

class QtAudioVoice : public AudioVoice {
 public:
  QtAudioVoice();
  ~QtAudioVoice() override;
  void play(AudioClipPtr clip, double fromSeconds) override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override;
  double time() const override;
  void setVolume(float volume) override;

 private:
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<ClipReader> reader_;
  float volume_ = 1;
};

class QtAudioOutput : public AudioOutput {
 public:
  std::unique_ptr<AudioVoice> createVoice() override;
};

}  // namespace rehearse
