#pragma once
// Plays an audio clip; holds the clip that a recording, a download or the speech
// recogniser works on.
#include <memory>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/audio_clip.h"
#include "platform/audio_output.h"

namespace rehearse {

class AudioSource : public Component {
 public:
  // A scene names it by resource path ("audio/legacyVoice"); code sets it directly.
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;
  // Plays at the source's own volume whatever the listener's volume is.
  bool ignoreListenerVolume = false;

  void play();
  void pause();
  // Goes on from where pause() left the clip.
  void unPause();
  void stop();
  bool isPlaying();
  double time();

  void onDestroy() override;
  static void describe(ComponentTable<AudioSource>& t);

 private:
  AudioVoice* voice();
  void playFrom(double seconds);
  std::unique_ptr<AudioVoice> voice_;
};

// A clip field from a resource path. A path that names no clip leaves the field empty and
// logs the path, as a missing picture does; the scene still loads.
template <>
struct FieldCodec<AudioClipPtr> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, AudioClipPtr& out);
};

}  // namespace rehearse
