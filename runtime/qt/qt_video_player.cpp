#include "runtime/qt/qt_video_player.h"

#include <QMediaMetaData>
#include <QVideoFrame>
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/texture_image.h"

namespace rehearse {

namespace {
// A stream that does not say its rate is taken at the most common one.
constexpr double fallbackFrameRate = 30;
}  // namespace

QtVideoPlayer::QtVideoPlayer(PendingCallbacks& pending) : pending_(pending) {
  player_.setVideoSink(&sink_);
  player_.setAudioOutput(&audio_);
  QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) {
    QImage image = frame.toImage();
    if (!image.isNull()) texture_ = textureFromImage(image, url_);
    pending_.wake();
  });
  QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus status) {
    if (!sourceSet_) return;
    advanceStream(status);
    if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && !prepared_) {
      prepared_ = true;
      post([this] {
        if (onPrepared_) onPrepared_();
      });
    }
    if (status == QMediaPlayer::EndOfMedia) endedAt_ = std::max(lastPosition_, player_.duration());
    if (status == QMediaPlayer::EndOfMedia)
      post([this] {
        if (onEnded_) onEnded_();
      });
  });
  QObject::connect(&player_, &QMediaPlayer::positionChanged, &player_, [this](qint64 position) {
    if (position > 0) lastPosition_ = position;
  });
  // A stop that nobody asked for is the end of the stream, whether or not its end was reported.
  QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                   [this](QMediaPlayer::PlaybackState state) {
                     if (state == QMediaPlayer::StoppedState && !stopping_ && !endedAt_)
                       endedAt_ = lastPosition_;
                   });
  QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                   [this](QMediaPlayer::Error, const QString& text) {
                     std::string reason = text.toStdString();
                     log::error("video: " + reason);
                     if (!sourceSet_) return;
                     post([this, reason] {
                       if (onFailed_) onFailed_(reason);
                     });
                   });
}

QtVideoPlayer::~QtVideoPlayer() { stopPlayer(); }

void QtVideoPlayer::post(std::function<void()> call) {
  std::weak_ptr<int> alive = alive_;
  pending_.post([alive, call = std::move(call)] {
    if (!alive.expired()) call();
  });
}

void QtVideoPlayer::setUrl(const std::string& url) {
  // Setting the URL again starts afresh too: the next prepare reports prepared again.
  url_ = url;
  // Stopping a loaded stream reports it loaded once more; with no source set that report
  // is not taken for a preparation.
  sourceSet_ = false;
  stopPlayer();
  player_.setSource(QUrl());
  prepared_ = false;
  endedAt_.reset();
  texture_.reset();
}

void QtVideoPlayer::ensureSource() {
  if (sourceSet_ || url_.empty()) return;
  sourceSet_ = true;
  player_.setSource(QUrl(QString::fromStdString(url_)));
}

void QtVideoPlayer::prepare() { ensureSource(); }
void QtVideoPlayer::play() {
  pauseHeld_ = false;
  endedAt_.reset();
  ensureSource();
  player_.play();
}
void QtVideoPlayer::pause() {
  ensureSource();
  if (stream_ != Stream::running) {
    pauseHeld_ = true;
    return;
  }
  player_.pause();
}

// The player's GStreamer pipeline, paused while it prerolls towards its first play, can stay
// paused for good: the next play() reports playing while the picture stays at its first frame.
// So a pause asked for before the stream has run waits until it runs (the player reports it
// buffered once more after the preroll), and then goes to the player.
void QtVideoPlayer::advanceStream(QMediaPlayer::MediaStatus status) {
  if (status == QMediaPlayer::LoadedMedia && stream_ == Stream::loading) stream_ = Stream::prerolled;
  if (status != QMediaPlayer::BufferedMedia || stream_ != Stream::prerolled) return;
  stream_ = Stream::running;
  if (!pauseHeld_) return;
  pauseHeld_ = false;
  player_.pause();
}
void QtVideoPlayer::stop() { stopPlayer(); }

void QtVideoPlayer::stopPlayer() {
  // A stopped stream is prerolled again, and runs again only when it next plays.
  stream_ = Stream::loading;
  pauseHeld_ = false;
  stopping_ = true;
  player_.stop();
  stopping_ = false;
  endedAt_.reset();
  lastPosition_ = 0;
}
bool QtVideoPlayer::isPlaying() const {
  return !pauseHeld_ && player_.playbackState() == QMediaPlayer::PlayingState;
}

double QtVideoPlayer::frameRate() const {
  double rate = player_.metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
  return rate > 0 ? rate : fallbackFrameRate;
}

std::int64_t QtVideoPlayer::frame() const { return std::int64_t(std::floor(time() * frameRate())); }
void QtVideoPlayer::setFrame(std::int64_t frame) { setTime(double(frame) / frameRate()); }
std::uint64_t QtVideoPlayer::frameCount() const {
  return std::uint64_t(std::llround(player_.duration() / 1000.0 * frameRate()));
}
double QtVideoPlayer::time() const { return double(endedAt_.value_or(player_.position())) / 1000.0; }
void QtVideoPlayer::setTime(double seconds) {
  endedAt_.reset();
  lastPosition_ = qint64(std::llround(seconds * 1000));
  player_.setPosition(qint64(std::llround(seconds * 1000)));
}
float QtVideoPlayer::playbackSpeed() const { return float(player_.playbackRate()); }
void QtVideoPlayer::setPlaybackSpeed(float speed) { player_.setPlaybackRate(speed); }

}  // namespace rehearse
