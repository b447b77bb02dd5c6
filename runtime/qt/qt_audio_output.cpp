/*
 * Plays clips by letting an audio sink pull samples from a reader, with a new pair built on each
 * play and dropped on stop. Volumes are stored in the voice and the output, so they outlast a sink
 * and can be set while nothing plays. The output keeps plain pointers to its voices to pass on
 * listener changes, so it must outlive them.
 */
#include "runtime/qt/qt_audio_output.h"

#include <QAudioFormat>
#include <QMediaDevices>
#include <algorithm>

#include "engine/log.h"
#include "runtime/qt/clip_reader.h"

namespace rehearse {

QtAudioVoice::QtAudioVoice(QtAudioOutput& output) : output_(output) {
  output_.voices_.push_back(this);
}

QtAudioVoice::~QtAudioVoice() {
  stop();
  // Without this, the next listener volume change would call through a dangling pointer.
  std::erase(output_.voices_, this);
}

std::unique_ptr<AudioVoice> QtAudioOutput::createVoice() {
  return std::make_unique<QtAudioVoice>(*this);
}

void QtAudioOutput::setListenerVolume(float volume) {
  listenerVolume_ = volume;
  for (auto* voice : voices_) voice->applyVolume();
}

void QtAudioVoice::play(AudioClipPtr clip, double fromSeconds) {
  stop();
  if (!clip || clip->frequency <= 0 || clip->channels <= 0) return;
  QAudioFormat format;
  format.setSampleRate(clip->frequency);
  format.setChannelCount(clip->channels);
  format.setSampleFormat(QAudioFormat::Int16);
  reader_ = std::make_unique<ClipReader>(std::move(clip), fromSeconds);
  sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
  // Before the start, so that the first samples already have the right volume.
  applyVolume();
  sink_->start(reader_.get());
  if (sink_->error() != QAudio::NoError) log::error("audio: the output device cannot play this clip");
}

void QtAudioVoice::pause() {
  if (sink_ && sink_->state() == QAudio::ActiveState) sink_->suspend();
}

bool QtAudioVoice::resume() {
  if (!sink_ || sink_->state() != QAudio::SuspendedState) return false;
  sink_->resume();
  return true;
}

void QtAudioVoice::stop() {
  // The sink holds a plain pointer to the reader, so it stops and goes first.
  if (sink_) sink_->stop();
  sink_.reset();
  reader_.reset();
}

bool QtAudioVoice::isPlaying() const {
  if (!sink_ || !reader_) return false;
  auto state = sink_->state();
  // Idle with data left is a sink waiting for its buffer; idle at the end is the end.
  return state == QAudio::ActiveState || (state == QAudio::IdleState && !reader_->atEnd());
}

double QtAudioVoice::time() const {
  // A clip that has played to its end is back at its start, as an audio source is.
  if (!sink_ || !reader_ || (!isPlaying() && sink_->state() != QAudio::SuspendedState)) return 0;
  // What was handed over less what still waits in the sink's buffer.
  const auto& format = sink_->format();
  // Bytes to seconds: 8820 bytes waiting in mono 16-bit at 44100 Hz are 4410 frames, or 0.1 s, so
  // a reader at 2.0 s gives 1.9.
  double buffered = format.bytesPerFrame() > 0 && format.sampleRate() > 0
                        ? double(sink_->bufferSize() - sink_->bytesFree()) / format.bytesPerFrame() / format.sampleRate()
                        : 0;
  return std::max(0.0, reader_->position() - buffered);
}

void QtAudioVoice::setVolume(float volume) {
  volume_ = volume;
  applyVolume();
}

void QtAudioVoice::setIgnoreListenerVolume(bool ignore) {
  ignoreListener_ = ignore;
  applyVolume();
}

float QtAudioVoice::sinkVolume() const { return sink_ ? float(sink_->volume()) : 0; }

void QtAudioVoice::applyVolume() {
  if (sink_) sink_->setVolume(ignoreListener_ ? volume_ : volume_ * output_.listenerVolume());
}

}  // namespace rehearse
