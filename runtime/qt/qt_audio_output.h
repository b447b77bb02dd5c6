#pragma once
// Audio playback over QAudioSink: one sink per voice, fed from the clip as 16-bit PCM at the
// clip's own rate and channel count. The listener's volume is the output's: each sink plays at
// its voice's volume times the listener's, unless the voice ignores the listener.
#include <QAudioSink>
#include <memory>
#include <vector>

#include "platform/audio_output.h"

namespace rehearse {

class ClipReader;
class QtAudioOutput;

class QtAudioVoice : public AudioVoice {
 public:
  explicit QtAudioVoice(QtAudioOutput& output);
  ~QtAudioVoice() override;
  void play(AudioClipPtr clip, double fromSeconds) override;
  void pause() override;
  bool resume() override;
  void stop() override;
  bool isPlaying() const override;
  double time() const override;
  void setVolume(float volume) override;
  void setIgnoreListenerVolume(bool ignore) override;

  // The volume the sink plays at; a voice that is not playing has none.
  float sinkVolume() const;

 private:
  friend class QtAudioOutput;
  // Sets the sink's volume again after the voice's or the listener's has changed.
  void applyVolume();

  QtAudioOutput& output_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<ClipReader> reader_;
  float volume_ = 1;
  bool ignoreListener_ = false;
};

class QtAudioOutput : public AudioOutput {
 public:
  std::unique_ptr<AudioVoice> createVoice() override;
  void setListenerVolume(float volume) override;
  float listenerVolume() const override { return listenerVolume_; }

 private:
  friend class QtAudioVoice;
  float listenerVolume_ = 1;
  std::vector<QtAudioVoice*> voices_;
};

}  // namespace rehearse
