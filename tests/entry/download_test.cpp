// Documents offered by a page: the name they are kept under, the write that never leaves half a
// file, and the download-and-share step of the web-view shell.
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/downloads.h"
#include "entry_fixture.h"
#include "tests/core/full_disk.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows a download from the address a page gives to the file offered on the share sheet. The
// first tests cover the name derived from a URL, the next ones the pair startDownload and
// keepDownload, which write to a part file and then put it under its final name. The remaining
// tests send commands from a simulated web view, let scripted replies arrive, and inspect the
// downloads folder, the share sheet and the log. Counting the entries of a folder is how they
// detect part files left behind.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // A missing file yields an empty string, just as an empty file does, so comparisons with
  // expected text also prove that the file exists.
  text << in.rdbuf();
  return text.str();
}

TEST(DownloadFileName, IsTheLastPathSegmentPercentDecodedAndMadeSafe) {
  struct Case {
    std::string url, name;
  };
  // The order of steps matters: query and fragment are cut, the last segment is taken, and only
  // then are escapes decoded. So "..%2F..%2Fprefs.json" is one segment, decodes to
  // "../../prefs.json", and its separators become underscores: ".._.._prefs.json". Names that come
  // out empty, "." or ".." turn into "download", and malformed escapes such as "%zz" stay as
  // written.
  const std::vector<Case> cases{
      {"https://files.test/docs/guide.pdf", "guide.pdf"},
      {"https://files.test/docs/guide.pdf?v=2&token=t#page=3", "guide.pdf"},
      {"https://files.test/docs/Self%20Assessment%20Form.docx", "Self Assessment Form.docx"},
      {"https://files.test/docs/%E8%A9%95%E4%BC%B0.pdf", "評估.pdf"},
      {"https://files.test/a/b/c/", "download"},
      {"https://files.test/", "download"},
      {"https://files.test", "download"},
      {"https://files.test?name=x.pdf", "download"},
      {"https://files.test/docs/.", "download"},
      {"https://files.test/docs/%2E%2E", "download"},
      {"https://files.test/docs/..%2F..%2Fprefs.json", ".._.._prefs.json"},
      {"https://files.test/docs/a%5C..%5Cb.txt", "a_.._b.txt"},
      {"https://files.test/docs/bad%00name%0A.txt", "bad_name_.txt"},
      {"https://files.test/docs/100%25.txt", "100%.txt"},
      {"https://files.test/docs/50%.txt", "50%.txt"},
      {"https://files.test/docs/%zz.txt", "%zz.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(downloadFileName(c.url), c.name) << c.url;
}

TEST(DownloadFileName, ALongNameIsCutAtACharacterBoundaryAndKeepsItsExtension) {
  std::string stem;
  for (int i = 0; i < 60; ++i) stem += "%E8%A9%95";  // 60 three-byte characters
  std::string name = downloadFileName("https://files.test/" + stem + ".pdf");
  EXPECT_LE(name.size(), maxDownloadNameLength);
  EXPECT_TRUE(name.ends_with(".pdf")) << name;
  // The 4 is the length of ".pdf"; what remains must be a multiple of three bytes, or a character
  // was split.
  EXPECT_EQ((name.size() - 4) % 3, 0u) << "whole characters only";
  // Without an extension the name fills the limit exactly, so the cut is no shorter than it has to
  // be.
  EXPECT_EQ(downloadFileName("https://files.test/" + std::string(300, 'a')), std::string(maxDownloadNameLength, 'a'));
}

class SaveDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("rehearse-downloads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  // Also runs after a failed assertion, so no folder is left for a later run.
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(SaveDownload, AKeptDownloadReplacesAnOlderFileAndLeavesNothingElse) {
  auto part = startDownload(folder / "downloads", "guide.pdf");
  ASSERT_TRUE(part) << part.error().message;
  EXPECT_EQ(part->parent_path(), folder / "downloads") << "the folder is made";
  // Longer than the new content on purpose: writing over it without truncating would leave a tail
  // that the comparison below would reveal.
  std::ofstream(folder / "downloads" / "guide.pdf") << "an older, longer version of the guide";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // keepDownload takes it over.
  std::ofstream(*part) << "new";
  auto file = keepDownload(*part, folder / "downloads", "guide.pdf");
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(*file, folder / "downloads" / "guide.pdf");
  EXPECT_EQ(readAll(*file), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "downloads"), {}), 1) << "no part file left";
}

TEST_F(SaveDownload, ADownloadThatCannotBeKeptSaysWhyAndLeavesNoPartFile) {
  // A file cannot be renamed onto a directory, which makes the last step fail after the part file
  // was written without trouble.
  std::filesystem::create_directory(folder / "guide.pdf");  // a folder where the file should go
  auto part = startDownload(folder, "guide.pdf");
  ASSERT_TRUE(part) << part.error().message;
  std::ofstream(*part) << "new";
  auto kept = keepDownload(*part, folder, "guide.pdf");
  ASSERT_FALSE(kept);
  // Compares the start of the message only; what follows the colon is the reason and is left open.
  EXPECT_EQ(kept.error().message.rfind("Cannot save " + (folder / "guide.pdf").string() + ": ", 0), 0u)
      << kept.error().message;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "guide.pdf"));
  // The one entry is the blocking folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no part file left";
}

class DownloadAndShare : public EntryTest {
 protected:
  void SetUp() override {
    launch();
    h.webView("webview").setCurrentUrl(serviceUrl("interpreting/content.php?lang=EN"));
  }
  // A failed ASSERT returns from this helper only; the calling test goes on and is still marked as
  // failed.
  void command(const std::string& url) { ASSERT_TRUE(h.webView("webview").sendCommand(url)); }
  std::filesystem::path downloads() { return downloadsFolder(h.dataDir()); }
};

TEST_F(DownloadAndShare, DownloadsSavesTheBodyUnderItsNameAndOffersItToOtherApps) {
  // What the command below must be turned into: "downloads" stands for https, and the query stays
  // in the request although it is dropped from the file name.
  const std::string url = "https://files.test/docs/Self%20Assessment.pdf?x=1";
  // The delay of 0.5 s leaves time to see the loading panel open before the body arrives.
  h.http().reply(url, SimReply::ok("%PDF-1.4 body", 0.5));
  command("downloads://files.test/docs/Self%20Assessment.pdf?x=1");
  EXPECT_TRUE(h.isOpen(at::loading));
  ASSERT_EQ(h.http().requestsTo(url).size(), 1u);
  EXPECT_EQ(h.http().requestsTo(url)[0].request.method, "GET");
  h.advance(0.6);
  EXPECT_FALSE(h.isOpen(at::loading));
  const auto file = downloads() / "Self Assessment.pdf";
  EXPECT_EQ(readAll(file), "%PDF-1.4 body");
  EXPECT_TRUE(h.logged("Self Assessment.pdf"));
  ASSERT_EQ(h.shareSheet().shared.size(), 1u);
  EXPECT_EQ(h.shareSheet().shared[0].file, file);
  EXPECT_EQ(h.shareSheet().shared[0].subject, "Save or share file");
  EXPECT_EQ(h.shareSheet().shared[0].text, "Please select app for saving or sharing Self Assessment.pdf");
}

TEST_F(DownloadAndShare, DownloadFetchesOverPlainHttpFromEitherView) {
  h.http().reply("http://files.test/a.txt", SimReply::ok("a"));
  // The singular "download" is fetched over http, the plural over https.
  command("download://files.test/a.txt");
  h.webView("webview2").setCurrentUrl(siteUrl("news.php"));
  h.http().reply("https://files.test/b.txt", SimReply::ok("b"));
  ASSERT_TRUE(h.webView("webview2").sendCommand("downloads://files.test/b.txt"));
  h.advance(0.1);
  EXPECT_EQ(readAll(downloads() / "a.txt"), "a");
  EXPECT_EQ(readAll(downloads() / "b.txt"), "b");
  EXPECT_EQ(h.shareSheet().shared.size(), 2u);
}

// A second tap while the first download of the same file is still coming: each transfer has its
// own part file, both are offered, and the name holds whichever finished last, whole.
TEST_F(DownloadAndShare, TwoDownloadsOfOneNameEachArriveWhole) {
  struct Case {
    std::string what;
    double firstDelay, secondDelay;
    std::string kept;
  };
  const std::string first = "the first copy, which is the longer of the two";
  const std::string second = "the second copy";
  for (const Case& c : {Case{"the first finishes last", 2, 1, first},
                        Case{"the second finishes last", 1, 2, second}}) {
    SCOPED_TRACE(c.what);
    // The sheet keeps what was shared in the previous round, which would spoil the count of two.
    h.shareSheet().shared.clear();
    // Replies are used up in the order they are queued, so the first command gets the first copy
    // and the second command the other.
    h.http().replyOnce("https://files.test/one.pdf", SimReply::ok(first, c.firstDelay));
    h.http().replyOnce("https://files.test/one.pdf", SimReply::ok(second, c.secondDelay));
    command("downloads://files.test/one.pdf");
    command("downloads://files.test/one.pdf");
    // Longer than the slowest delay of 2 s. In the first round the short copy is kept at 1 s and
    // replaced by the long one at 2 s; in the second round it is the other way round.
    h.advance(3);
    EXPECT_EQ(readAll(downloads() / "one.pdf"), c.kept);
    EXPECT_EQ(h.shareSheet().shared.size(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads()), {}), 1) << "no part file left";
    EXPECT_FALSE(h.logContains("Cannot save"));
  }
}

TEST_F(DownloadAndShare, AnErrorStatusBodyIsSavedAndOfferedLikeAnyOther) {
  h.http().reply("https://files.test/missing.pdf", SimReply::withStatus(404, "<h1>Not found</h1>"));
  command("downloads://files.test/missing.pdf");
  h.advance(0.1);
  EXPECT_EQ(readAll(downloads() / "missing.pdf"), "<h1>Not found</h1>");
  // The part file is the final name with a leading dot, a number and ".part", and lies in the same
  // folder as the finished file.
  EXPECT_EQ(h.http().requestsTo("https://files.test/missing.pdf").at(0).request.bodyFile,
            downloads() / ".missing.pdf.1.part")
      << "the body goes to its file as it arrives, not into memory";
  EXPECT_EQ(h.shareSheet().shared.size(), 1u);
}

TEST_F(DownloadAndShare, WithoutAReplyThereIsNoFileAndNoShareSheet) {
  h.http().reply("https://files.test/a.pdf", SimReply::connectionFailure("Connection refused"));
  command("downloads://files.test/a.pdf");
  h.advance(0.1);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.logged("Connection refused"));
  // The iterator throws if the folder does not exist, so this also relies on the folder having
  // been made before the transfer failed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads()), {}), 0) << "no file, no part file";
  EXPECT_THAT(h.shareSheet().shared, IsEmpty());
}

TEST_F(DownloadAndShare, ANameFromThePageNeverLeavesTheDownloadsFolder) {
  h.http().replyPrefix("https://files.test/", SimReply::ok("x"));
  // Decodes to "../../outside.txt", which would climb two folders up if the separators were kept.
  command("downloads://files.test/..%2F..%2Foutside.txt");
  command("downloads://files.test/docs/");
  h.advance(0.1);
  // Must stop the test on a mismatch, since the entries are read by index below.
  ASSERT_EQ(h.shareSheet().shared.size(), 2u);
  for (auto& shared : h.shareSheet().shared) EXPECT_EQ(shared.file.parent_path(), downloads()) << shared.file;
  EXPECT_EQ(h.shareSheet().shared[0].file.filename(), ".._.._outside.txt");
  EXPECT_EQ(h.shareSheet().shared[1].file.filename(), "download");
  for (auto folder : {h.dataDir(), h.dataDir().parent_path()})
    EXPECT_FALSE(std::filesystem::exists(folder / "outside.txt")) << folder;
}

// A page or a catalogue entry chooses the name: it must not be able to replace the settings,
// the configuration, the log, the device id, a recording awaiting upload or a slide.
TEST_F(DownloadAndShare, ANameOfOneOfTheAppsOwnFilesLeavesThatFileAlone) {
  // Gives the settings file real content to lose: a token that is read back from disk at the end.
  storeSession("tok-kept", "u-kept");
  const std::vector<std::string> ownFiles{"prefs.json", "rehearse.conf",     "debug.log",
                                          "device-id",  "presentation0.mp3", "slide0.jpg"};
  for (const auto& name : ownFiles)
    if (name != "prefs.json") std::ofstream(h.dataDir() / name) << "the app's own " << name;
  // Taken after launch and sign-in data are written and before the first command, so a difference
  // can come only from the downloads.
  const std::string settings = readAll(h.dataDir() / "prefs.json");
  h.http().replyPrefix("https://files.test/", SimReply::ok("from the page"));
  for (const auto& name : ownFiles) command("downloads://files.test/docs/" + name);
  h.advance(0.1);

  EXPECT_EQ(readAll(h.dataDir() / "prefs.json"), settings);
  EXPECT_EQ(storedOnDisk(prefs::token), "tok-kept");
  ASSERT_EQ(h.shareSheet().shared.size(), ownFiles.size());
  // Shares are expected in the order of the commands, so one index serves both lists.
  for (std::size_t i = 0; i < ownFiles.size(); ++i) {
    const std::string& name = ownFiles[i];
    if (name != "prefs.json") EXPECT_EQ(readAll(h.dataDir() / name), "the app's own " + name);
    EXPECT_EQ(readAll(downloads() / name), "from the page") << name;
    EXPECT_EQ(h.shareSheet().shared[i].file, downloads() / name);
  }
}

TEST_F(DownloadAndShare, AFileThatCannotBeWrittenIsAnErrorAndNotOffered) {
  // A folder under the final name lets the transfer succeed and the keeping fail.
  std::filesystem::create_directories(downloads() / "a.pdf");
  h.http().reply("https://files.test/a.pdf", SimReply::ok("x"));
  command("downloads://files.test/a.pdf");
  h.advance(0.1);
  EXPECT_THAT(h.shareSheet().shared, IsEmpty());
  bool errorLogged = false;
  // Level and file name must be found on the same line; an unrelated error does not count.
  for (auto& line : h.log()) errorLogged |= line.level == LogLevel::Error && line.text.find("a.pdf") != std::string::npos;
  EXPECT_TRUE(errorLogged);
}

// The body arrives but the disk is full: the copy kept from an earlier download stays whole,
// no part file is left, the failure names the file, and nothing is offered.
TEST_F(DownloadAndShare, OnAFullDiskTheEarlierCopyStaysAndNothingIsOffered) {
  h.http().replyOnce("https://files.test/a.pdf", SimReply::ok("the first version"));
  command("downloads://files.test/a.pdf");
  h.advance(0.1);
  ASSERT_EQ(readAll(downloads() / "a.pdf"), "the first version");

  h.http().replyOnce("https://files.test/a.pdf", SimReply::ok("a second version that does not fit"));
  {
    // The full disk lasts as long as this object. The clock is advanced inside the block because
    // the body is written then, and the checks run after it has ended.
    FullDisk full;
    command("downloads://files.test/a.pdf");
    h.advance(0.1);
  }
  EXPECT_EQ(readAll(downloads() / "a.pdf"), "the first version");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads()), {}), 1) << "no part file left";
  // The single entry comes from the first download.
  EXPECT_EQ(h.shareSheet().shared.size(), 1u);
  // Number 1 again, although this is the second download of the test: the number is not a running
  // count of transfers.
  EXPECT_TRUE(h.logContains("Cannot write " + (downloads() / ".a.pdf.1.part").string() + ": File too large"));
  EXPECT_FALSE(h.isOpen(at::loading));
}

}  // namespace
}  // namespace rehearse::test
