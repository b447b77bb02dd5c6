// The generator's output, checked against the rules the app applies to it.
#include "service_fixture.h"

#include "service/mp3_duration.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace rehearse::service::testing {
namespace {

// The generator runs once for the suite, and the tests then read its output without changing it.
// That output sits in static members, because googletest makes a new fixture object for each test.
class SampleContent : public ::testing::Test {
 protected:
  // The script gets the output folder as its argument. Both of its output streams go to make.log,
  // which lies beside that folder and not in it. The exit status is kept here and judged in SetUp,
  // so a failed run fails each test with the log as its message.
  static void SetUpTestSuite() {
    out_ = new TempDir;
    std::string command = (sourceDir() / "tools" / "sample-content" / "make.sh").string() + " " +
                          (out_->path() / "sample").string() + " > " +
                          (out_->path() / "make.log").string() + " 2>&1";
    status_ = std::system(command.c_str());
  }
  // The folder is held by a plain static pointer, so it has to be deleted here; the TempDir
  // destructor then removes the files.
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << readFile(out_->path() / "make.log"); }
  std::filesystem::path dir() const { return out_->path() / "sample"; }
  nlohmann::json doc(const std::string& name) const {
    return nlohmann::json::parse(readFile(dir() / name));
  }
  std::filesystem::path media(const std::string& path) const { return dir() / "media" / path; }

  // An empty path passes, since the catalogue may leave an entry blank. A failed ASSERT in this
  // helper leaves the helper but not the test that called it.
  void expectMedia(const std::string& path, const char* magic) const {
    if (path.empty()) return;
    ASSERT_TRUE(std::filesystem::is_regular_file(media(path))) << path;
    EXPECT_TRUE(readFile(media(path)).starts_with(magic)) << path;
  }
  void expectPage(const std::string& path, const std::string& module) const {
    if (path.empty()) return;
    // Parsed on the first call and kept, which works because the folder stays the same for the
    // whole suite.
    static const nlohmann::json pages = nlohmann::json::parse(readFile(dir() / "pages.json"));
    std::smatch m;
    // The whole path has to match. With the module "speaking", "speaking/page.php?id=m2-a"
    // captures "m2-a", which must then be a key of pages.json.
    ASSERT_TRUE(std::regex_match(path, m, std::regex(module + "/page\\.php\\?id=([a-z0-9-]+)")))
        << path;
    EXPECT_TRUE(pages.contains(m[1].str())) << path;
  }
  // Has ffprobe decode the video stream and count its frames. The result is 0 when the command
  // cannot be started or prints no number, so a missing or broken video fails the caller's
  // minimum.
  static int frames(const std::filesystem::path& video) {
    std::string command =
        "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
        "-of csv=p=0 " +
        video.string();
    FILE* pipe = popen(command.c_str(), "r");
    int n = 0;
    if (pipe && std::fscanf(pipe, "%d", &n) != 1) n = 0;
    if (pipe) pclose(pipe);
    return n;
  }

  static TempDir* out_;
  static int status_;
};
TempDir* SampleContent::out_ = nullptr;
// Stays nonzero until the generator has run, so SetUp cannot pass by default.
int SampleContent::status_ = -1;

constexpr const char* kMp4 = "";  // checked by frame count instead
constexpr const char* kPdf = "%PDF-";
constexpr const char* kPng = "\x89PNG";
constexpr const char* kJpeg = "\xFF\xD8";

// Both ends are included. The items must already be known to be strings, as get throws on another
// type.
bool allEmpty(const nlohmann::json& ex, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (!ex[i].get<std::string>().empty()) return false;
  return true;
}

TEST_F(SampleContent, InterpretingCatalogueExercisesTheAppsRules) {
  auto cat = doc("interpreting_new.json");
  EXPECT_EQ(cat["baseURL"], "${SERVICE}");
  EXPECT_EQ(cat["Media_baseURL"], "${MEDIA}");
  ASSERT_GE(cat["modules"].size(), 3u);
  // These gather over all modules and exercises and are checked after the loops: one exercise of
  // each kind anywhere is enough.
  bool someEmpty = false, onlyAdvanced = false, bothLevels = false;
  for (const auto& m : cat["modules"]) {
    for (const char* key : {"learningContent", "example1", "example2"})
      expectPage(m[key], "interpreting");
    for (const char* key : {"glossary1", "glossary2", "STTT1", "STTT2"}) expectMedia(m[key], kPdf);
    // The video is required here: an empty path would name the media folder itself, which is not a
    // regular file.
    ASSERT_TRUE(std::filesystem::is_regular_file(media(m["video"])));
    for (const char* exKey : {"ex1", "ex2", "ex3"}) {
      const auto& ex = m[exKey];
      ASSERT_GE(ex.size(), 15u);
      for (const auto& item : ex) {
        ASSERT_TRUE(item.is_string());
        someEmpty = someEmpty || item.get<std::string>().empty();
      }
      // Items 1 to 7 and 8 to 14 are two groups with the same layout, hence the minimum of 15
      // entries. From the base come three media entries, two pages and two PDF files.
      for (int base : {1, 8}) {
        expectMedia(ex[base], "");
        if (!ex[base + 1].get<std::string>().empty()) {
          EXPECT_GT(frames(media(ex[base + 1])), 200) << ex[base + 1];
        }
        expectMedia(ex[base + 2], kMp4);
        expectPage(ex[base + 3], "interpreting");
        expectPage(ex[base + 4], "interpreting");
        expectMedia(ex[base + 5], kPdf);
        expectMedia(ex[base + 6], kPdf);
      }
      // The first five items of a group decide whether it has content here, so its two PDF files
      // alone, 13 and 14 for the second group, do not count. The first group must be blank in all
      // seven to count as left out.
      onlyAdvanced = onlyAdvanced || (allEmpty(ex, 1, 7) && !allEmpty(ex, 8, 12));
      bothLevels = bothLevels || (!allEmpty(ex, 1, 5) && !allEmpty(ex, 8, 12));
    }
  }
  EXPECT_TRUE(someEmpty && onlyAdvanced && bothLevels);
  // Module 1 has no practice entry in the app, so its exercises hold nothing to practise.
  for (const char* exKey : {"ex1", "ex2", "ex3"})
    EXPECT_TRUE(allEmpty(cat["modules"][0][exKey], 1, 14));
  EXPECT_EQ(cat["modules"][2]["learningContent"], "") << "one module shows the no-content page";
}

TEST_F(SampleContent, SpeakingCatalogueSlidesAudioAndPicturesAreGenerated) {
  auto cat = doc("speaking.json");
  ASSERT_GE(cat["modules"].size(), 3u);
  for (const auto& m : cat["modules"]) {
    for (const char* key : {"learningContent", "exercises", "resources"})
      expectPage(m[key], "speaking");
    EXPECT_TRUE(std::filesystem::is_regular_file(media(m["video"])));
  }
  // Slides are numbered from 0, and the number is joined directly to the path: "x/" with 3 pages
  // and "jpg" expects x/0.jpg, x/1.jpg and x/2.jpg.
  for (const auto& set : doc("slidesets.json")["sets"])
    for (int i = 0; i < set["numberOfPages"].get<int>(); ++i)
      expectMedia(set["path"].get<std::string>() + std::to_string(i) + "." +
                      set["extension"].get<std::string>(),
                  kJpeg);
  std::string voice = doc("practice_scene.json")["voiceTrack"];
  ASSERT_TRUE(voice.starts_with("${MEDIA}"));
  // The placeholder is 8 characters long. What follows it must not begin with a slash, because
  // joining an absolute path would drop the media folder.
  EXPECT_GT(mp3DurationSeconds(media(voice.substr(8))), 5.0);
  for (const char* picture : {"pictures/avatar.png", "pictures/newmessage.png"})
    expectMedia(picture, kPng);
  expectMedia("docs/user-guide.pdf", kPdf);

  for (const char* audio : {"audio/vr-1.mp3", "audio/vr-2.mp3"})
    EXPECT_GT(mp3DurationSeconds(media(audio)), 3.0) << audio;
  std::string command =
      "ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 " +
      media("video/practice-1.mp4").string();
  FILE* pipe = popen(command.c_str(), "r");
  // The 31 in the format leaves one byte for the terminator. The zeroed buffer makes a failed read
  // compare as an empty name, for instance when the video has no sound track.
  char codec[32] = {};
  ASSERT_TRUE(pipe);
  EXPECT_EQ(std::fscanf(pipe, "%31s", codec), 1);
  pclose(pipe);
  EXPECT_STREQ(codec, "aac");
}

}  // namespace
}  // namespace rehearse::service::testing
