#pragma once
// A decoded picture, RGBA8, rows top to bottom. Held by shared_ptr: images, raw images and
// 3D materials share one decoded copy. Never changed once made: a new picture (a video
// frame) is a new texture, which is how the window tells that it must paint again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rehearse {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::string source;  // where it came from (a resource path or a URL), for logs and tests
};

using TexturePtr = std::shared_ptr<Texture>;

// A texture that changes while it plays (the phone camera): whoever draws asks it for the
// current frame.
class TextureSource {
 public:
  virtual ~TextureSource() = default;
  virtual TexturePtr texture() const = 0;
};

}  // namespace rehearse
