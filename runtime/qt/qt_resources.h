#pragma once
// Pictures, materials, audio clips and videos by path from the folders the build generates
// them in ("EN/noInternet" is EN/noInternet.png among the pictures, "audio/legacyVoice" is
// audio/legacyVoice.mp3 among the sounds, "videos/demo" is videos/demo.mp4 among the videos).
// A picture or clip is decoded once and shared while anything holds it; of those let go, the
// most recently used are kept up to a budget (shared_cache.h), so memory follows what the
// open scenes show, not every picture shown since the start. A missing picture is logged
// once as an error and the window draws a placeholder where it belongs. Videos are streamed
// from their file by the player.
#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "runtime/qt/rules/shared_cache.h"

namespace rehearse {

struct ResourceFolders {
  std::filesystem::path pictures, sounds, videos;
};

class QtResources : public Resources {
 public:
  explicit QtResources(ResourceFolders folders) : folders_(std::move(folders)) {}
  const ResourceFolders& folders() const { return folders_; }
  TexturePtr picture(const std::string& path) override;
  TexturePtr material(const std::string& path) override { return picture(path); }
  AudioClipPtr audioClip(const std::string& path) override;
  std::string videoUrl(const std::string& path) override;

 private:
  ResourceFolders folders_;
  // A few full-screen pictures' worth, and a minute or so of a shipped clip.
  SharedCache<Texture> pictures_{32 << 20, [](const Texture& t) { return t.rgba.size(); }};
  SharedCache<AudioClip> clips_{16 << 20, [](const AudioClip& c) { return c.samples.size() * sizeof(float); }};
};

}  // namespace rehearse
