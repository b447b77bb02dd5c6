#include "engine/video_player.h"

#include "engine/runtime.h"
#include "engine/ui.h"

namespace rehearse {

NativeVideoPlayer& VideoPlayer::native() {
  if (!native_) {
    native_ = runtime().platform().video->create(object().name());
    native_->setOnPrepared([this] { prepared.raise(); });
    native_->setOnEnded([this] { ended.raise(); });
    if (!url.empty()) native_->setUrl(url);
  }
  return *native_;
}

void VideoPlayer::setUrl(const std::string& value) {
  url = value;
  native().setUrl(value);
}
void VideoPlayer::prepare() { native().prepare(); }
bool VideoPlayer::isPrepared() { return native().isPrepared(); }
void VideoPlayer::play() { native().play(); }
void VideoPlayer::pause() { native().pause(); }
void VideoPlayer::stop() { native().stop(); }
bool VideoPlayer::isPlaying() { return native().isPlaying(); }
std::int64_t VideoPlayer::frame() { return native().frame(); }
void VideoPlayer::setFrame(std::int64_t f) { native().setFrame(f); }
std::uint64_t VideoPlayer::frameCount() { return native().frameCount(); }
double VideoPlayer::frameRate() { return native().frameRate(); }
double VideoPlayer::time() { return native().time(); }
void VideoPlayer::setTime(double seconds) { native().setTime(seconds); }
float VideoPlayer::playbackSpeed() { return native().playbackSpeed(); }
void VideoPlayer::setPlaybackSpeed(float speed) { native().setPlaybackSpeed(speed); }
TexturePtr VideoPlayer::texture() { return native().texture(); }

void VideoPlayer::onUpdate() {
  if (targetImage && native_) targetImage->texture = native_->texture();
}

void VideoPlayer::onDestroy() { native_.reset(); }

void VideoPlayer::describe(ComponentTable<VideoPlayer>& t) {
  t.field("url", &VideoPlayer::url).field("targetImage", &VideoPlayer::targetImage);
}

}  // namespace rehearse
