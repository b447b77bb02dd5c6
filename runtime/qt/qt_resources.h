#pragma once
// Pictures, materials, audio clips and videos by path from the folders the build generates
// them in ("EN/noInternet" is EN/noInternet.png among the pictures, "audio/legacyVoice" is
// audio/legacyVoice.mp3 among the sounds, "videos/demo" is videos/demo.mp4 among the videos).
// Each picture and clip is decoded once and shared; a missing picture is logged once as an
// error and the window draws a placeholder where it belongs. Videos are streamed from their
// file by the player.
#include <filesystem>
#include <map>
#include <string>

#include "platform/resources.h"

namespace rehearse {

struct ResourceFolders {
  std::filesystem::path pictures, sounds, videos;
};

class QtResources : public Resources {
 public:
  explicit QtResources(ResourceFolders folders) : folders_(std::move(folders)) {}
  TexturePtr picture(const std::string& path) override;
  TexturePtr material(const std::string& path) override { return picture(path); }
  AudioClipPtr audioClip(const std::string& path) override;
  std::string videoUrl(const std::string& path) override;

 private:
  ResourceFolders folders_;
  std::map<std::string, TexturePtr> cache_;  // null: known to be missing
  std::map<std::string, AudioClipPtr> clips_;
};

}  // namespace rehearse
