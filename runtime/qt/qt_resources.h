#pragma once
// Pictures, materials and audio clips by path from the folders the build generates them in
// ("EN/noInternet" is EN/noInternet.png among the pictures, "audio/legacyVoice" is
// audio/legacyVoice.mp3 among the sounds). Each is decoded once and shared; a missing picture
// is logged once as an error and the window draws a placeholder where it belongs.
#include <filesystem>
#include <map>
#include <string>

#include "platform/resources.h"

namespace rehearse {

class QtResources : public Resources {
 public:
  QtResources(std::filesystem::path picturesFolder, std::filesystem::path soundsFolder)
      : pictures_(std::move(picturesFolder)), sounds_(std::move(soundsFolder)) {}
  TexturePtr picture(const std::string& path) override;
  TexturePtr material(const std::string& path) override { return picture(path); }
  AudioClipPtr audioClip(const std::string& path) override;

 private:
  std::filesystem::path pictures_, sounds_;
  std::map<std::string, TexturePtr> cache_;  // null: known to be missing
  std::map<std::string, AudioClipPtr> clips_;
};

}  // namespace rehearse
