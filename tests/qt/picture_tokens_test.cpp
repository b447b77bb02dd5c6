// The picture generator on the design tokens: one token's change reaches every picture that
// uses it and no other, and a table or tokens file it cannot honour stops the build by name.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

namespace {

struct Outcome {
  int exitCode = -1;
  QString errors;
};

class PictureTokens : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  void write(const QString& name, const std::string& text) {
    std::ofstream(dir.filePath(name).toStdString()) << text;
  }
  Outcome make(const QString& out, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(REHEARSE_MAKE_PICTURES, {dir.filePath("tokens.tsv"), dir.filePath("pictures.tsv"), dir.filePath(out)});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
  }
  QImage picture(const QString& out, const QString& path) { return QImage(dir.filePath(out + "/" + path + ".png")); }
};

const std::string baseTokens =
    "colour.brand\t#1b6580\n"
    "colour.onAccent\t#ffffff\n"
    "colour.surface\t#ffffff\n"
    "colour.text\t#1f2a30\n"
    "type.caption\t40\n"
    "type.body\t44\n"
    "type.label\t48\n"
    "type.title\t60\n"
    "space.xs\t8\n"
    "space.s\t16\n"
    "space.m\t24\n"
    "space.l\t40\n"
    "radius.m\t24\n"
    "radius.l\t40\n";

TEST_F(PictureTokens, OneTokenChangeShowsInEveryPictureThatUsesItAndNoOther) {
  write("pictures.tsv",
        "button\t200\t80\tcolour.brand\tcolour.onAccent\tGo\tbutton\n"
        "tabs\t400\t80\tcolour.surface\tcolour.brand\t*One|Two\ttabs\n"
        "plain\t200\t80\tcolour.surface\tcolour.text\tText\theading\n");
  write("tokens.tsv", baseTokens);
  ASSERT_EQ(make("before").exitCode, 0);
  std::string changed = baseTokens;
  changed.replace(changed.find("#1b6580"), 7, "#6a1b9a");
  write("tokens.tsv", changed);
  ASSERT_EQ(make("after").exitCode, 0);

  // The button's fill, left of its label, and the selected tab's pill are the token's colour.
  EXPECT_EQ(picture("before", "button").pixelColor(12, 40), QColor(0x1b, 0x65, 0x80));
  EXPECT_EQ(picture("after", "button").pixelColor(12, 40), QColor(0x6a, 0x1b, 0x9a));
  EXPECT_EQ(picture("before", "tabs").pixelColor(40, 40), QColor(0x1b, 0x65, 0x80));
  EXPECT_EQ(picture("after", "tabs").pixelColor(40, 40), QColor(0x6a, 0x1b, 0x9a));
  EXPECT_EQ(picture("before", "plain"), picture("after", "plain"));
}

TEST_F(PictureTokens, ARowOrTokenItCannotHonourIsNamedAndFailsTheRun) {
  struct Case {
    const char* tokens;
    const char* row;
    const char* error;
  };
  const Case cases[] = {
      {"", "a\t10\t10\tcolour.nowhere\tcolour.text\tx\n", "pictures.tsv:1: colours must be colour tokens"},
      {"", "a\t10\t10\tcolour.surface\tcolour.surface\tx\n", "pictures.tsv:1: the label's colour has a contrast below 4.5:1"},
      {"colour.extra\t#12345\n", "", "tokens.tsv: line 15: colour.extra: a colour is #rrggbb or #rrggbbaa"},
      {"", "a\t10\t10\tcolour.brand\tcolour.onAccent\tx\tbutton:no_such_icon\n",
       "pictures.tsv:1: Material Icons has no icon of that name"},
      {"", "a\t10\t10\tcolour.brand\tcolour.onAccent\tx\tbadge\n", "pictures.tsv:1: the style must be"},
      // A word that cannot wrap, in a cell too narrow for it even at the smallest size.
      {"", "a\t400\t100\tcolour.surface\tcolour.brand\tPlay|Incomprehensibilities\n",
       "pictures.tsv:1: a control's words do not fit their cell at the smallest type size"},
  };
  for (const Case& c : cases) {
    write("tokens.tsv", baseTokens + c.tokens);
    write("pictures.tsv", c.row);
    Outcome run = make("out");
    EXPECT_EQ(run.exitCode, 1) << c.error;
    EXPECT_TRUE(run.errors.contains(c.error)) << run.errors.toStdString();
  }
}

// The height of the label's ink in the lower half of a tile: where the text is, under its icon.
int labelInkHeight(const QImage& tile, const QColor& ink) {
  int top = tile.height(), bottom = -1;
  for (int y = tile.height() / 2; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x)
      if (tile.pixelColor(x, y) == ink) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return bottom - top;
}

// Tiles side by side draw their labels in one size whatever the word's length (a short word
// used to be drawn as large as it fitted, far larger than its neighbours').
TEST_F(PictureTokens, NeighbouringTilesShareOneLabelSize) {
  write("tokens.tsv", baseTokens);
  write("pictures.tsv",
        "short\t350\t360\tcolour.brand\tcolour.onAccent\t答案\ttile:fact_check\n"
        "long\t350\t360\tcolour.brand\tcolour.onAccent\t詞彙表\ttile:menu_book\n");
  ASSERT_EQ(make("out").exitCode, 0);
  int shortWord = labelInkHeight(picture("out", "short"), Qt::white);
  int longWord = labelInkHeight(picture("out", "long"), Qt::white);
  EXPECT_GT(shortWord, 20);
  EXPECT_NEAR(shortWord, longWord, 3);
}

// Without the icon font the build stops, saying which package brings it.
TEST_F(PictureTokens, AMissingIconFontStopsTheRunNamingItsPackage) {
  write("tokens.tsv", baseTokens);
  write("pictures.tsv", "button\t200\t80\tcolour.brand\tcolour.onAccent\tGo\n");
  write("fonts.conf", "<?xml version=\"1.0\"?><fontconfig><dir>" + dir.filePath("nofonts").toStdString() +
                          "</dir><cachedir>" + dir.filePath("cache").toStdString() + "</cachedir></fontconfig>");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FONTCONFIG_FILE", dir.filePath("fonts.conf"));
  Outcome run = make("out", env);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("fonts-material-design-icons-iconfont")) << run.errors.toStdString();
}

}  // namespace
