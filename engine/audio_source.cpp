/*
 * Plays a clip through a platform voice that is created on first need and released in onDestroy.
 * The clip and both volume settings reach the voice only in playFrom, so a change made during
 * playback waits for the next start. Where the platform has no audio, the controls do nothing.
 */
#include "engine/audio_source.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/resources.h"

namespace rehearse {

AudioVoice* AudioSource::voice() {
  if (!voice_ && runtime().platform().audio) voice_ = runtime().platform().audio->createVoice();
  return voice_.get();
}

void AudioSource::playFrom(double seconds) {
  if (!clip) return;
  if (auto* v = voice()) {
    v->setVolume(volume);
    v->setIgnoreListenerVolume(ignoreListenerVolume);
    v->play(clip, seconds);
  }
}

void AudioSource::play() { playFrom(0); }
void AudioSource::unPause() {
  // When the voice has nothing to resume, playback starts afresh from the time it reports, or from
  // 0 if no voice was made yet.
  if (voice_ && voice_->resume()) return;
  playFrom(voice_ ? voice_->time() : 0);
}
void AudioSource::pause() {
  if (auto* v = voice()) v->pause();
}
void AudioSource::stop() {
  if (auto* v = voice()) v->stop();
}
// Queries read voice_ directly, so asking never creates a voice.
bool AudioSource::isPlaying() { return voice_ && voice_->isPlaying(); }
double AudioSource::time() { return voice_ ? voice_->time() : 0; }

void AudioSource::onDestroy() { voice_.reset(); }

void AudioSource::describe(ComponentTable<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("volume", &AudioSource::volume)
      .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
}

std::string FieldCodec<AudioClipPtr>::read(const nlohmann::json& v, FieldContext& ctx,
                                           AudioClipPtr& out) {
  if (!v.is_string()) return "expected a resource path";
  const std::string path = v.get<std::string>();
  Resources* resources = ctx.resources();
  out = resources ? resources->audioClip(path) : nullptr;
  if (!out) log::error("missing audio clip " + path);
  return {};
}

}  // namespace rehearse
