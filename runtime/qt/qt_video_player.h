#pragma once
// NativeVideoPlayer over QMediaPlayer with a video sink: each decoded frame becomes a new
// texture that the UI shows; frame numbers come from the stream's frame rate. Prepared and
// ended are queued for the engine.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoSink>
#include <memory>
#include <optional>

#include "platform/video.h"
#include "runtime/qt/qt_tls_trust.h"

namespace rehearse {

class PendingCallbacks;

class QtVideoPlayer : public NativeVideoPlayer {
 public:
  explicit QtVideoPlayer(PendingCallbacks& pending);
  ~QtVideoPlayer() override;

  void setUrl(const std::string& url) override;
  std::string url() const override { return url_; }
  void prepare() override;
  bool isPrepared() const override { return prepared_; }
  void play() override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override;
  std::int64_t frame() const override;
  void setFrame(std::int64_t frame) override;
  std::uint64_t frameCount() const override;
  double frameRate() const override;
  double time() const override;
  void setTime(double seconds) override;
  float playbackSpeed() const override;
  void setPlaybackSpeed(float speed) override;
  TexturePtr texture() const override { return texture_; }
  void setOnPrepared(std::function<void()> fn) override { onPrepared_ = std::move(fn); }
  void setOnEnded(std::function<void()> fn) override { onEnded_ = std::move(fn); }
  void setOnFailed(std::function<void(const std::string&)> fn) override { onFailed_ = std::move(fn); }

 private:
  void ensureSource();
  void advanceStream(QMediaPlayer::MediaStatus status);
  void post(std::function<void()> call);

  void stopPlayer();
  PendingCallbacks& pending_;
  QMediaPlayer player_;
  QVideoSink sink_;
  QAudioOutput audio_;
  std::string url_;
  bool sourceSet_ = false;
  bool prepared_ = false;
  // How far the stream has come since its source was set or it was stopped.
  enum class Stream { loading, prerolled, running } stream_ = Stream::loading;
  bool pauseHeld_ = false;  // a pause asked for before the stream ran, still to be made
  // Where a video that played to its end stopped, in ms: the player may rewind itself at the
  // end, and the controllers tell a video played through from one stopped early by its frame.
  std::optional<qint64> endedAt_;
  qint64 lastPosition_ = 0;
  bool stopping_ = false;  // a stop this adapter asked for, which is not an end
  TexturePtr texture_;
  std::function<void()> onPrepared_, onEnded_;
  std::function<void(const std::string&)> onFailed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class QtVideoHost : public VideoHost {
 public:
  QtVideoHost(PendingCallbacks& pending, QtTlsTrust& trust) : pending_(pending), trust_(trust) {}
  std::unique_ptr<NativeVideoPlayer> create(const std::string&) override {
    auto player = std::make_unique<QtVideoPlayer>(pending_);
    // The player has started GStreamer, whose HTTP sources now learn the extra CA.
    trust_.applyToMediaSources();
    return player;
  }

 private:
  PendingCallbacks& pending_;
  QtTlsTrust& trust_;
};

}  // namespace rehearse
