// The design tokens: the file's rows, the contrast rule, and scene fields naming tokens.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/design_tokens.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse::design {
namespace {

TEST(DesignTokens, RowsOfEachGroupAreReadAndBadRowsNamed) {
  ParsedTokens parsed = parseTokens(
      "# a comment\n"
      "colour.text\t#1f2a30\n"
      "colour.scrim\t#00000080\r\n"
      "\n"
      "type.body\t42\n"
      "space.m\t24.5\n"
      "radius.s\t12\n");
  EXPECT_TRUE(parsed.errors.empty());
  // Six digits leave alpha at 1; the eight-digit row below sets it.
  EXPECT_EQ(parsed.tokens.colour("colour.text"), (Color{0x1f / 255.0f, 0x2a / 255.0f, 0x30 / 255.0f, 1}));
  // This row ends in a carriage return, which must not become part of the value. Its alpha 0x80 is
  // 128, about 0.5.
  EXPECT_FLOAT_EQ(parsed.tokens.colour("colour.scrim")->a, 128 / 255.0f);
  EXPECT_EQ(parsed.tokens.size("type.body"), 42.0f);
  EXPECT_EQ(parsed.tokens.size("space.m"), 24.5f);
  EXPECT_EQ(parsed.tokens.size("colour.text"), std::nullopt) << "a colour is not a size";

  struct Case {
    const char* row;
    const char* error;
  };
  const Case cases[] = {
      {"colour.text #000000", "line 1: expected a name and a value separated by a tab"},
      {"colour.text\t#00000", "line 1: colour.text: a colour is #rrggbb or #rrggbbaa"},
      {"colour.text\t#00zz00", "line 1: colour.text: a colour is #rrggbb or #rrggbbaa"},
      {"type.body\t0", "line 1: type.body: a size is a positive number"},
      {"type.body\t42px", "line 1: type.body: a size is a positive number"},
      {"font.body\t42", "line 1: font.body: a name starts with colour., type., space. or radius."},
      {"type.body\t42\ntype.body\t40", "line 2: type.body is given twice"},
  };
  for (const Case& c : cases) {
    ParsedTokens bad = parseTokens(c.row);
    ASSERT_EQ(bad.errors.size(), 1u) << c.row;
    EXPECT_EQ(bad.errors[0], c.error);
  }
}

TEST(DesignTokens, ContrastRatioFollowsTheWcagFormula) {
  // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: white on black gives
  // 1.05 / 0.05 = 21, and equal colours give 1.
  EXPECT_NEAR(contrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-6);
  EXPECT_NEAR(contrastRatio({1, 1, 1, 1}, {1, 1, 1, 1}), 1.0, 1e-6);
  // #767676 on white is the lightest grey that passes; #777777 just fails.
  EXPECT_GE(contrastRatio(*parseHexColour("#767676"), {1, 1, 1, 1}), minimumTextContrast);
  // The two neighbouring greys give about 4.54 and 4.48, so together they hold the minimum to a
  // narrow gap.
  EXPECT_LT(contrastRatio(*parseHexColour("#777777"), {1, 1, 1, 1}), minimumTextContrast);
}

TEST(DesignTokens, TheShippedFileHasTheTypeScaleAndNoTextBelowTwelvePoints) {
  const Tokens& tokens = shipped();
  // Stops early if no colours were loaded. The loop over sizes would pass on an empty list, so the
  // names looked up at the end guard that side.
  ASSERT_FALSE(tokens.colours.empty());
  // The window draws the 1284-unit canvas 396 points wide.
  const float twelvePoints = 12.0f * 1284.0f / 396.0f;
  // The limit works out at about 38.9 canvas units, so a type size of 38 fails and 39 passes.
  // Spacing and radius sizes are exempt.
  for (const auto& [name, size] : tokens.sizes)
    if (name.starts_with("type.")) EXPECT_GE(size, twelvePoints) << name << " is below 12 points";
  for (const char* name : {"type.body", "type.title", "space.m", "radius.m"})
    EXPECT_TRUE(tokens.size(name)) << name;
}

TEST(DesignTokens, SceneFieldsMayNameTokens) {
  // This first harness only provides a data folder to write into; the second one loads the scene
  // from there.
  SimHarness h{ENGINE_TEST_SCENES};
  auto folder = h.dataDir() / "scenes";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the scene is on disk before it is
  // loaded.
  std::ofstream(folder / "Tokens.json") << R"json({"objects":[{"name":"A","components":[
    {"type":"Text","fontSize":"type.title","color":"colour.text"}]}]})json";
  SimHarness local{folder};
  ASSERT_EQ(local.load("Tokens"), "");
  auto& text = local.component<Text>("A");
  // Compared with the shipped tokens, not fixed numbers, so changing a token's value does not
  // break this test.
  EXPECT_EQ(text.fontSize, *shipped().size("type.title"));
  EXPECT_EQ(text.color, *shipped().colour("colour.text"));
}

}  // namespace
}  // namespace rehearse::design
