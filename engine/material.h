#pragma once
// A material: what a surface or the sky is drawn with. Its main texture is a picture resource
// named in the scene, a texture set by code (a decoded slide) or a live source that changes
// while it plays (the phone camera, a video).
#include <map>
#include <memory>
#include <string>

#include "engine/component_type.h"
#include "platform/geometry.h"
#include "platform/texture.h"

namespace rehearse {

class Resources;

struct Material {
  // The material resource it was loaded from ("pano/I4"), empty for one made in a scene.
  std::string name;
  // A picture resource for the main texture, used until code sets a texture.
  std::string picture;
  TexturePtr mainTexture;
  // Held weakly: the owner of a camera or video stops and drops it, and the material then
  // falls back to mainTexture.
  std::weak_ptr<const TextureSource> liveTexture;
  Color color;
  std::map<std::string, float, std::less<>> floats;

  float getFloat(std::string_view parameter) const;
  void setFloat(const std::string& parameter, float value) { floats[parameter] = value; }
  void setMainTexture(TexturePtr texture);
  void setPicture(const std::string& path);
  void setMainTexture(const std::shared_ptr<const TextureSource>& live);
  // What to draw now: the live frame, else (before the first frame, or once the source is
  // gone) the texture set by code or the picture, resolved once.
  TexturePtr texture(Resources* resources);

 private:
  std::string resolvedPicture_;
};

// A material resource by path: its picture under the same path, exposure 1 and rotation 0.
Material loadMaterial(Resources* resources, const std::string& path);

// In a scene: { "picture": "slides/blank", "color": [1, 1, 1], "floats": { "_Glow": 0.5 } }.
template <>
struct FieldCodec<Material> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, Material& out);
};

}  // namespace rehearse
