/*
 * Wraps a native video player that is created on first use, passes its events on as signals and
 * shows its frames on a UI image or a 3D material. Nearly all public calls go through native(), so
 * even a query such as isPlaying() creates the player. onUpdate, restsUntil and Frames look at
 * native_ directly and leave it uncreated.
 */
#include "engine/video_player.h"

#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "platform/resources.h"

namespace rehearse {

// Lives as long as its player; materials hold it weakly, so none outlives the player.
class VideoPlayer::Frames : public TextureSource {
 public:
  explicit Frames(const VideoPlayer& player) : player_(player) {}
  // Asks the player anew on each call, so a holder sees the current frame; null until the native
  // player exists.
  TexturePtr texture() const override {
    return player_.native_ ? player_.native_->texture() : nullptr;
  }

 private:
  const VideoPlayer& player_;
};

NativeVideoPlayer& VideoPlayer::native() {
  if (!native_) {
    native_ = runtime().platform().video->create(object().name());
    // The callbacks are set before the source is handed over, so events from loading it find their
    // listeners.
    native_->setOnPrepared([this] { prepared.raise(); });
    native_->setOnEnded([this] {
      if (isLooping) {
        native_->setFrame(0);
        native_->play();
      }
      // Raised after the restart, so when looping, listeners find the video already told to play
      // again.
      ended.raise();
    });
    native_->setOnFailed([this](const std::string& reason) { failed.raise(reason); });
    if (auto s = source(); !s.empty()) native_->setUrl(s);
  }
  return *native_;
}

// A url wins over the clip. The result is empty when neither is set or when there are no resources
// to look the clip up in.
std::string VideoPlayer::source() {
  if (!url.empty() || clip.empty()) return url;
  Resources* resources = runtime().platform().resources;
  return resources ? resources->videoUrl(clip) : std::string{};
}

void VideoPlayer::setUrl(const std::string& value) {
  // Stored first because native() may create the player here and reads the source while doing so.
  // Writing the url field directly does not reach a player that already exists.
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

std::shared_ptr<const TextureSource> VideoPlayer::frames() {
  // One shared object per player, so onUpdate can hand it to the material each time without
  // allocating.
  if (!frames_) frames_ = std::make_shared<Frames>(*this);
  return frames_;
}

void VideoPlayer::onStart() {
  if (playOnAwake) play();
}

void VideoPlayer::onUpdate() {
  // The image holds a plain texture and needs the new one on each update, while the material gets
  // the live source and fetches frames itself.
  if (targetImage && native_) targetImage->texture = native_->texture();
  if (targetMaterialRenderer) targetMaterialRenderer->material.setMainTexture(frames());
}

double VideoPlayer::restsUntil() const {
  return native_ && native_->isPlaying() ? 0 : restsForGood;
}

void VideoPlayer::onDestroy() {
  // Dropped before the native player it reads from.
  frames_.reset();
  native_.reset();
}

void VideoPlayer::describe(ComponentTable<VideoPlayer>& t) {
  t.field("url", &VideoPlayer::url)
      .field("clip", &VideoPlayer::clip)
      .field("playOnAwake", &VideoPlayer::playOnAwake)
      .field("isLooping", &VideoPlayer::isLooping)
      .optionalField("targetImage", &VideoPlayer::targetImage)
      .optionalField("targetMaterialRenderer", &VideoPlayer::targetMaterialRenderer);
}

}  // namespace rehearse
