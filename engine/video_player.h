#pragma once
// The scene's handle on a video player; the native player is made on first use. Its frames
// show on a raw image of the UI, on a 3D surface's material, or both.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "platform/video.h"

namespace rehearse {

class MeshRenderer;
class RawImage;

class VideoPlayer : public Component {
 public:
  std::string url;
  // A video shipped with the app ("videos/demo"), played when no url is set.
  std::string clip;
  bool playOnAwake = false;
  // At the end the video starts again from its first frame (and `ended` is still raised).
  bool isLooping = false;
  // Where the frames are shown; the runtime keeps its texture current.
  RawImage* targetImage = nullptr;
  // A surface whose material's main texture follows the frames; before the first frame and
  // once the player is gone the material shows its own texture again.
  MeshRenderer* targetMaterialRenderer = nullptr;

  void setUrl(const std::string& value);
  void prepare();
  bool isPrepared();
  void play();
  void pause();
  void stop();
  bool isPlaying();
  std::int64_t frame();
  void setFrame(std::int64_t frame);
  std::uint64_t frameCount();
  double frameRate();
  double time();
  void setTime(double seconds);
  float playbackSpeed();
  void setPlaybackSpeed(float speed);
  TexturePtr texture();
  // The frames as a live texture, for a material's main texture (which holds it weakly, as it
  // does the phone camera's).
  std::shared_ptr<const TextureSource> frames();

  Signal<> prepared;
  Signal<> ended;
  Signal<std::string> failed;  // with the player's reason

  NativeVideoPlayer& native();
  void onStart() override;
  void onUpdate() override;
  // A playing video brings new frames; a still one brings a new picture only after a media
  // event (prepared, a seek, a new source), which wakes the frame loop on its own.
  double restsUntil() const override;
  void onDestroy() override;
  static void describe(ComponentTable<VideoPlayer>& t);

 private:
  class Frames;
  std::string source();

  std::unique_ptr<NativeVideoPlayer> native_;
  std::shared_ptr<Frames> frames_;
};

}  // namespace rehearse
