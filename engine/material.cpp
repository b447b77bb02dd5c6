/*
 * Picks the texture a material is drawn with and reads materials from scene JSON. A live source
 * wins while it exists and has a frame. setPicture only stores a path; texture() looks it up when
 * first needed and keeps the result in mainTexture.
 */
#include "engine/material.h"

#include <nlohmann/json.hpp>

#include "platform/resources.h"

namespace rehearse {

float Material::getFloat(std::string_view parameter) const {
  auto it = floats.find(parameter);
  return it == floats.end() ? 0.0f : it->second;
}

// Clears the live source and the picture as well, since either could take the place of the texture
// set here. For this reason setPicture calls it before storing its path.
void Material::setMainTexture(TexturePtr texture) {
  mainTexture = std::move(texture);
  liveTexture.reset();
  picture.clear();
  resolvedPicture_.clear();
}

void Material::setPicture(const std::string& path) {
  setMainTexture(TexturePtr{});
  picture = path;
}

void Material::setMainTexture(const std::shared_ptr<const TextureSource>& live) { liveTexture = live; }

TexturePtr Material::texture(Resources* resources) {
  if (auto live = liveTexture.lock())
    if (auto frame = live->texture()) return frame;
  if (!picture.empty() && resolvedPicture_ != picture) {
    // Noted before the lookup, so a picture that yields null is not looked up again on every call.
    resolvedPicture_ = picture;
    mainTexture = resources ? resources->picture(picture) : nullptr;
  }
  return mainTexture;
}

Material loadMaterial(Resources* resources, const std::string& path) {
  Material m;
  m.name = path;
  m.mainTexture = resources ? resources->material(path) : nullptr;
  m.floats = {{"_Exposure", 1.0f}, {"_Rotation", 0.0f}};
  return m;
}

std::string FieldCodec<Material>::read(const nlohmann::json& v, FieldContext& ctx, Material& out) {
  if (!v.is_object()) return "expected { \"picture\", \"color\", \"floats\" }";
  // Filled separately and moved at the end, so a failed read leaves out unchanged.
  Material m;
  for (auto& [key, value] : v.items()) {
    std::string error;
    if (key == "picture") {
      error = FieldCodec<std::string>::read(value, ctx, m.picture);
    } else if (key == "color") {
      error = FieldCodec<Color>::read(value, ctx, m.color);
    } else if (key == "floats") {
      if (!value.is_object()) return "floats: expected { \"name\": number }";
      for (auto& [name, number] : value.items()) {
        if (!number.is_number()) return "floats." + name + ": expected a number";
        m.floats[name] = number.get<float>();
      }
    } else {
      return "unknown material key " + key;
    }
    if (!error.empty()) return key + ": " + error;
  }
  out = std::move(m);
  return {};
}

}  // namespace rehearse
