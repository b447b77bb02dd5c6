#pragma once
// The scene's handle on a video player; the native player is made on first use.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "platform/video.h"

namespace rehearse {

class RawImage;

class VideoPlayer : public Component {
 public:
  std::string url;
  // Where the frames are shown; the runtime keeps its texture current.
  RawImage* targetImage = nullptr;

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

  Signal<> prepared;
  Signal<> ended;

  NativeVideoPlayer& native();
  void onUpdate() override;
  void onDestroy() override;
  static void describe(ComponentTable<VideoPlayer>& t);

 private:
  std::unique_ptr<NativeVideoPlayer> native_;
};

}  // namespace rehearse
