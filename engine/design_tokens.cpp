/*
 * Turns the tokens text into two maps, colours and sizes, and measures the contrast between
 * colours. parseTokens goes through the text line by line, choosing the map and the value parser
 * by the name's prefix; a bad line adds an error and the rest are still read. shipped() does this
 * once for the built-in text and hands out the same Tokens from then on.
 */
#include "engine/design_tokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rehearse::design {

extern const char* const shippedTokensText;  // generated from assets/design/tokens.tsv

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The whole text must be the number: "12px" stops at "p" and is refused. Writing the test as
// !(value > 0) also refuses NaN.
std::optional<float> parseSize(std::string_view text) {
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0)) return std::nullopt;
  return value;
}

// Undoes the sRGB curve, as WCAG luminance is a weighted sum of linear channels. Out-of-range
// channels are clamped first.
double linear(float channel) {
  double c = std::clamp(double(channel), 0.0, 1.0);
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Color c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

}  // namespace

std::optional<Color> Tokens::colour(std::string_view name) const {
  auto it = colours.find(name);
  return it == colours.end() ? std::nullopt : std::optional(it->second);
}

std::optional<float> Tokens::size(std::string_view name) const {
  auto it = sizes.find(name);
  return it == sizes.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Color> parseHexColour(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  float channels[4] = {0, 0, 0, 1};
  // i steps over the digit pairs, k over the channels: "#ff8000" gives 1, 128/255 and 0, and alpha
  // keeps its 1. A pair such as "1g" ends early and is refused.
  for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
    channels[k] = float(value) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

ParsedTokens parseTokens(std::string_view text) {
  ParsedTokens out;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    ++lineNumber;
    // Comes before the empty check, so that a blank line ending in CRLF is skipped too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      out.errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      fail("expected a name and a value separated by a tab");
      continue;
    }
    std::string name(line.substr(0, tab));
    std::string_view value = line.substr(tab + 1);
    // The first value stays and the later row is only reported.
    if (out.tokens.colours.contains(name) || out.tokens.sizes.contains(name)) {
      fail(name + " is given twice");
    } else if (startsWith(name, "colour.")) {
      if (auto colour = parseHexColour(value)) out.tokens.colours[name] = *colour;
      else fail(name + ": a colour is #rrggbb or #rrggbbaa");
    } else if (startsWith(name, "type.") || startsWith(name, "space.") || startsWith(name, "radius.")) {
      if (auto size = parseSize(value)) out.tokens.sizes[name] = *size;
      else fail(name + ": a size is a positive number");
    } else {
      fail(name + ": a name starts with colour., type., space. or radius.");
    }
  }
  return out;
}

const Tokens& shipped() {
  // Checked when the build made the pictures from the same file, so its errors never reach here.
  static const Tokens tokens = parseTokens(shippedTokensText).tokens;
  return tokens;
}

double contrastRatio(Color a, Color b) {
  // Sorting the two makes the order of the arguments irrelevant. Black and white give (1 + 0.05) /
  // (0 + 0.05) = 21.
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace rehearse::design
