#pragma once
// The design tokens (assets/design/tokens.tsv): named colours and sizes shared by the picture
// generator and the scene files, so one change of a token changes every picture and panel
// that uses it. A scene field of a colour or a number may name a token instead of a value
// ("color": "colour.text", "fontSize": "type.body").
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace rehearse::design {

struct Tokens {
  std::map<std::string, Color, std::less<>> colours;  // "colour.*"
  std::map<std::string, float, std::less<>> sizes;    // "type.*", "space.*", "radius.*"

  std::optional<Color> colour(std::string_view name) const;
  std::optional<float> size(std::string_view name) const;
};

struct ParsedTokens {
  Tokens tokens;
  std::vector<std::string> errors;  // "line N: why"
};

// Rows of "name<TAB>value"; '#' starts a comment line. A name starts with its group
// ("colour.", "type.", "space.", "radius."); a colour is #rrggbb or #rrggbbaa, a size a
// positive number. A name given twice is an error, so no row silently wins.
ParsedTokens parseTokens(std::string_view text);

// The tokens built into the app (the tokens file as it was at build time).
const Tokens& shipped();

std::optional<Color> parseHexColour(std::string_view text);

// WCAG 2 contrast ratio of two opaque colours: 1 (same) to 21 (black on white).
double contrastRatio(Color a, Color b);
constexpr double minimumTextContrast = 4.5;

}  // namespace rehearse::design
