#pragma once
// Drawing into a texture by hand, for the report's pictures: filled rectangles and thick
// lines, every coordinate kept on the picture, since a report read from a file may hold any
// figure.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/design_tokens.h"
#include "platform/texture.h"

namespace rehearse::report {

using Rgba = std::array<std::uint8_t, 4>;

struct Canvas {
  Texture& t;
  void fill(int x0, int y0, int x1, int y1, const Rgba& c) {
    x0 = std::clamp(x0, 0, t.width), x1 = std::clamp(x1, 0, t.width);
    y0 = std::clamp(y0, 0, t.height), y1 = std::clamp(y1, 0, t.height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        std::copy(c.begin(), c.end(), t.rgba.begin() + (std::ptrdiff_t(y) * t.width + x) * 4);
  }
  // A square of `size` pixels centred on each point of the segment.
  void line(double x0, double y0, double x1, double y1, int size, const Rgba& c) {
    double steps = std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
    if (!std::isfinite(steps)) return;
    steps = std::min(steps, double(t.width + t.height));
    for (int i = 0; i <= int(steps); ++i) {
      double f = steps > 0 ? i / steps : 0;
      dot(x0 + f * (x1 - x0), y0 + f * (y1 - y0), size, c);
    }
  }
  void dot(double x, double y, int size, const Rgba& c) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    int cx = int(std::clamp(x, -1.0 * size, double(t.width + size)));
    int cy = int(std::clamp(y, -1.0 * size, double(t.height + size)));
    fill(cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size, c);
  }
};

// A colour of the design tokens, opaque, as a picture's pixel.
inline Rgba tokenColour(std::string_view name) {
  Color c = design::shipped().colour(name).value_or(Color{0, 0, 0, 1});
  auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

inline TexturePtr blankTexture(int width, int height, std::string source, const Rgba& colour) {
  auto texture = std::make_shared<Texture>();
  texture->width = std::max(1, width);
  texture->height = std::max(1, height);
  texture->rgba.resize(std::size_t(texture->width) * texture->height * 4);
  texture->source = std::move(source);
  Canvas{*texture}.fill(0, 0, texture->width, texture->height, colour);
  return texture;
}

}  // namespace rehearse::report
