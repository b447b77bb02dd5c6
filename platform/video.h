#pragma once
// A video player: a stream URL prepared, played, paused and stopped, with frame position,
// frame count and rate, playback speed and a texture the UI shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/texture.h"

namespace rehearse {

class NativeVideoPlayer {
 public:
  virtual ~NativeVideoPlayer() = default;
  virtual void setUrl(const std::string& url) = 0;
  virtual std::string url() const = 0;
  virtual void prepare() = 0;
  virtual bool isPrepared() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  virtual std::int64_t frame() const = 0;
  virtual void setFrame(std::int64_t frame) = 0;
  virtual std::uint64_t frameCount() const = 0;
  virtual double frameRate() const = 0;
  virtual double time() const = 0;
  virtual void setTime(double seconds) = 0;
  virtual float playbackSpeed() const = 0;
  virtual void setPlaybackSpeed(float speed) = 0;
  virtual TexturePtr texture() const = 0;
  // Raised between frames: preparation completed; the end of the stream was reached; the
  // stream cannot be played (not fetched, or not decoded), with the player's reason.
  virtual void setOnPrepared(std::function<void()> fn) = 0;
  virtual void setOnEnded(std::function<void()> fn) = 0;
  virtual void setOnFailed(std::function<void(const std::string& reason)> fn) = 0;
};

class VideoHost {
 public:
  virtual ~VideoHost() = default;
  virtual std::unique_ptr<NativeVideoPlayer> create(const std::string& name) = 0;
};

}  // namespace rehearse
