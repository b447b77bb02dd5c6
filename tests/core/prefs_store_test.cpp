/*
 * Checks a key-value store kept as JSON in prefs.json, with a new temporary folder for each test
 * so that no state carries over. Constructing a store loads the file, the setters change what
 * later reads return, and save() goes through prefs.json.tmp and a rename. Tests of persistence
 * therefore save and then build another store on the same folder, which can only know what reached
 * the disk. Contents that cannot be used are expected to move to a name starting with
 * prefs.json.corrupt-, to be logged as an error, and to leave an empty, working store.
 */
#include "core/prefs_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <set>

#include "core/prefs_keys.h"
#include "test_support.h"

namespace rehearse {
namespace {

using test::LogCapture;
using test::TempFolder;

// Matches on the name alone, so a set-aside folder is found as well as a file. Directory iteration
// has no defined order, so callers must not depend on which entry comes first.
std::vector<std::filesystem::path> setAsideFiles(const TempFolder& folder) {
  std::vector<std::filesystem::path> found;
  for (auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().filename().string().starts_with("prefs.json.corrupt-")) found.push_back(entry.path());
  return found;
}

TEST(PrefsStore, AbsentKeysReadAsEmptyTextAndZero) {
  TempFolder folder;
  PrefsStore store(folder.path());
  EXPECT_EQ(store.getString(prefs::token), "");
  EXPECT_EQ(store.getString(prefs::language), "");
  EXPECT_EQ(store.getInt(prefs::module), 0);
  EXPECT_EQ(store.getInt(prefs::PSVRID), 0);
}

TEST(PrefsStore, ValuesReadBackByTheirTypeOnly) {
  TempFolder folder;
  PrefsStore store(folder.path());
  store.setString(prefs::token, "abcd");
  store.setInt(prefs::module, 3);
  EXPECT_EQ(store.getString(prefs::token), "abcd");
  EXPECT_EQ(store.getInt(prefs::module), 3);
  // A key holds one type; asking for the other one is "nothing", not a conversion.
  EXPECT_EQ(store.getInt(prefs::token), 0);
  EXPECT_EQ(store.getString(prefs::module), "");
  // Keys are case-sensitive.
  EXPECT_EQ(store.getString("Token"), "");
  // Clearing a text key is writing the empty text.
  store.setString(prefs::token, "");
  EXPECT_EQ(store.getString(prefs::token), "");
}

TEST(PrefsStore, SavedValuesSurviveANewInstance) {
  TempFolder folder;
  {
    PrefsStore store(folder.path());
    // The quotes have to be escaped in the JSON and unescaped on loading, or the file would not
    // parse back to the same text.
    store.setString(prefs::token, "tok \"quoted\" & more");
    store.setString(prefs::PSVRScene, "會議室");
    store.setString(prefs::pendingUploadAudio, "YES");
    // The two ends of the 32-bit range, -2147483648 here and 2147483647 below, show that loading
    // neither narrows nor rejects a value at the limit.
    store.setInt(prefs::PSVRID, std::numeric_limits<std::int32_t>::min());
    store.setInt(prefs::noOfSlides, std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(store.save());
  }
  PrefsStore again(folder.path());
  EXPECT_EQ(again.getString(prefs::token), "tok \"quoted\" & more");
  EXPECT_EQ(again.getString(prefs::PSVRScene), "會議室");
  EXPECT_EQ(again.getString(prefs::pendingUploadAudio), "YES");
  EXPECT_EQ(again.getInt(prefs::PSVRID), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(again.getInt(prefs::noOfSlides), std::numeric_limits<std::int32_t>::max());
}

TEST(PrefsStore, StoreFileIsReadableByItsOwnerOnly) {
  TempFolder folder;
  PrefsStore store(folder.path());
  store.setString(prefs::token, "abcd");
  ASSERT_TRUE(store.save());
  // The struct keyword is needed because the function stat has the same name as the type.
  struct stat info {};
  ASSERT_EQ(::stat(store.file().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the nine permission bits, where 0600
  // is read and write for the owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PrefsStore, CrashBeforeTheRenameLeavesTheOldContents) {
  TempFolder folder;
  {
    PrefsStore store(folder.path());
    store.setString(prefs::token, "old-token");
    ASSERT_TRUE(store.save());
  }
  // What a crash between writing the temporary file and renaming it leaves behind: the old
  // store beside a temporary file, possibly cut short.
  test::writeFile(folder / "prefs.json.tmp", "{\"token\": \"new-to");
  {
    LogCapture log;
    PrefsStore store(folder.path());
    EXPECT_EQ(store.getString(prefs::token), "old-token");
    // A leftover temporary file is a normal trace of an interrupted save, so loading must neither
    // read it nor report it.
    EXPECT_FALSE(log.hasError());
    store.setString(prefs::token, "new-token");
    ASSERT_TRUE(store.save());
  }
  // The rename consumes the temporary file, so its absence shows that the stale, cut-short one was
  // overwritten and moved into place.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.tmp"));
  EXPECT_EQ(PrefsStore(folder.path()).getString(prefs::token), "new-token");
}

TEST(PrefsStore, SaveThatFailsBeforeTheRenameKeepsTheOldFile) {
  TempFolder folder;
  PrefsStore store(folder.path());
  store.setString(prefs::token, "old-token");
  ASSERT_TRUE(store.save());
  // The raw bytes are kept so that the comparison after the failed save covers the whole file, not
  // just the token.
  std::string before = test::readFile(store.file());

  // The temporary file cannot be created when its name is taken by a folder.
  std::filesystem::create_directory(folder / "prefs.json.tmp");
  store.setString(prefs::token, "new-token");
  LogCapture log;
  EXPECT_FALSE(store.save());
  EXPECT_TRUE(log.hasError());
  EXPECT_EQ(test::readFile(store.file()), before);
  EXPECT_EQ(store.getString(prefs::token), "new-token");  // still in memory for the next save

  // The folder is empty, so a plain remove is enough to free the name and let the same store
  // object save what it still holds.
  std::filesystem::remove(folder / "prefs.json.tmp");
  EXPECT_TRUE(store.save());
  EXPECT_EQ(PrefsStore(folder.path()).getString(prefs::token), "new-token");
}

struct CorruptCase {
  const char* name;
  const char* contents;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

class PrefsStoreCorruptFile : public testing::TestWithParam<CorruptCase> {};

TEST_P(PrefsStoreCorruptFile, IsSetAsideAndTheStoreStartsEmpty) {
  TempFolder folder;
  test::writeFile(folder / "prefs.json", GetParam().contents);

  // The capture has to exist before the store, because loading, and so the error, happens in the
  // constructor.
  LogCapture log;
  PrefsStore store(folder.path());
  EXPECT_EQ(store.getString(prefs::token), "");
  EXPECT_EQ(store.getInt(prefs::module), 0);
  EXPECT_TRUE(log.hasError());

  auto aside = setAsideFiles(folder);
  ASSERT_EQ(aside.size(), 1u);
  // The copy must match byte for byte, so that whatever was in the file can still be recovered by
  // hand.
  EXPECT_EQ(test::readFile(aside[0]), GetParam().contents);

  // The next save writes a fresh store and leaves the set-aside copy alone.
  store.setString(prefs::token, "abcd");
  ASSERT_TRUE(store.save());
  EXPECT_EQ(test::readFile(aside[0]), GetParam().contents);
  EXPECT_EQ(PrefsStore(folder.path()).getString(prefs::token), "abcd");
}

// One unusable value rejects the whole file: FractionValue holds a good token, yet the test
// expects it to read as empty. 4294967296 is 2 to the power 32, which would become 0 if cut to 32
// bits and pass for an absent key. The lambda supplies the test name suffixes, which GoogleTest
// restricts to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsStoreCorruptFile,
    testing::Values(CorruptCase{"NotJson", "token=abcd\n"},
                    CorruptCase{"CutShort", "{\"token\": \"abcd\", \"mod"},
                    CorruptCase{"Empty", ""},
                    CorruptCase{"ArrayAtTop", "[\"token\", \"abcd\"]"},
                    CorruptCase{"FractionValue", "{\"token\": \"abcd\", \"module\": 1.5}"},
                    CorruptCase{"IntegerBeyond32Bits", "{\"module\": 4294967296}"},
                    CorruptCase{"NestedValue", "{\"token\": {\"value\": \"abcd\"}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsStore, TwoCorruptFilesInOneSecondAreBothKept) {
  TempFolder folder;
  for (const char* contents : {"first", "second"}) {
    test::writeFile(folder / "prefs.json", contents);
    LogCapture log;
    // Construction alone moves the file away, which frees prefs.json for the second round. Both
    // rounds normally fall within the same second, so a name built from the time alone would
    // collide.
    PrefsStore store(folder.path());
  }
  auto aside = setAsideFiles(folder);
  ASSERT_EQ(aside.size(), 2u);
  // A set makes the comparison independent of the order in which the folder lists the two files.
  std::set<std::string> contents{test::readFile(aside[0]), test::readFile(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
}

TEST(PrefsStore, StorePathThatCannotBeReadAsAFileIsSetAside) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "prefs.json");
  // The file inside makes the folder non-empty, so it can only be set aside by moving it whole,
  // not by deleting it.
  test::writeFile(folder / "prefs.json" / "inside", "kept");
  LogCapture log;
  PrefsStore store(folder.path());
  EXPECT_TRUE(log.hasError());
  auto aside = setAsideFiles(folder);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::readFile(aside[0] / "inside"), "kept");
  store.setString(prefs::token, "abcd");
  // Saving needs the name prefs.json to be free again, since a file cannot be renamed over a
  // folder.
  EXPECT_TRUE(store.save());
}

TEST(PrefsStore, UnreadableFileIsSetAside) {
  if (::geteuid() == 0) GTEST_SKIP() << "file modes do not stop root from reading";
  TempFolder folder;
  test::writeFile(folder / "prefs.json", "{\"token\": \"abcd\"}");
  // Without any permission bits the file cannot be opened, but it can still be renamed, because
  // that depends on the rights of the folder holding it.
  std::filesystem::permissions(folder / "prefs.json", std::filesystem::perms::none);
  LogCapture log;
  PrefsStore store(folder.path());
  EXPECT_EQ(store.getString(prefs::token), "");
  EXPECT_TRUE(log.hasError());
  EXPECT_EQ(setAsideFiles(folder).size(), 1u);
}

}  // namespace
}  // namespace rehearse
