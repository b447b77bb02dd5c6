/*
 * Checks the two ways log lines leave the program: shortened for a terminal, and written to
 * debug.log with a time stamp. A file sink works for as long as the object returned by addFileSink
 * lives, so the tests log inside a block and read the file after it. They also pin the size limit
 * with its one older file, and appending across runs.
 */
#include "core/log_sinks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/log.h"
#include "test_support.h"

namespace rehearse {
namespace {

// A long line is cut for the terminal at a character's start; short lines pass whole.
TEST(TerminalLine, CutsLongLinesAtACharactersStart) {
  EXPECT_EQ(terminalLine("Form upload complete! {}"), "Form upload complete! {}");
  std::string exact(terminalLineLimit, 'x');
  EXPECT_EQ(terminalLine(exact), exact);
  // Each of the two characters takes three bytes, so the limit falls after the first byte of the
  // first one. The cut moves back to limit - 1, leaving 6 + 500 = 506 bytes unshown.
  std::string catalogue = std::string(terminalLineLimit - 1, 'x') + "課程" + std::string(500, 'y');
  std::string cut = terminalLine(catalogue);
  EXPECT_EQ(cut.substr(0, terminalLineLimit - 1), std::string(terminalLineLimit - 1, 'x'));
  EXPECT_EQ(cut.substr(terminalLineLimit - 1), " … (506 more bytes in debug.log)")
      << "the character that straddles the limit goes whole";
}

TEST(FileSink, WritesTimedLinesWithErrorsMarked) {
  test::TempFolder folder;
  {
    auto sink = addFileSink(folder.path());
    log::info("ACTIVITY{\"status_message\":\"ok\"}");
    log::error("Initializing XR Failed.");
  }
  log::info("after the sink is gone");
  std::string text = test::readFile(folder / "debug.log");
  // The Z ends the time stamp, so this also proves that an info line carries no marker before its
  // text.
  EXPECT_NE(text.find("Z ACTIVITY{\"status_message\":\"ok\"}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Z ERROR Initializing XR Failed.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("after the sink is gone"), std::string::npos);

  struct stat info {};
  ASSERT_EQ(::stat((folder / "debug.log").c_str(), &info), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FileSink, RotatesAndStaysWithinTwiceItsLimit) {
  test::TempFolder folder;
  const std::size_t limit = 300;
  {
    auto sink = addFileSink(folder.path(), limit);
    // A line takes 35 or 36 bytes with its stamp and newline, about 3,590 in all, so a 300-byte
    // limit forces many rotations.
    for (int i = 0; i < 100; ++i) log::info("line number " + std::to_string(i));
    log::info(std::string(5000, 'x'));  // one line far over the limit
    log::info("the last line");
  }
  auto current = test::readFile(folder / "debug.log");
  auto older = test::readFile(folder / "debug.log.1");
  EXPECT_LE(current.size(), limit);
  EXPECT_LE(older.size(), limit);
  EXPECT_NE(current.find("the last line\n"), std::string::npos);
  // The long line is cut to fill one file exactly: 300 bytes less the newline and the 21-byte
  // stamp leaves 278. The last line then no longer fits beside it and moves it to debug.log.1.
  EXPECT_EQ(std::count(older.begin(), older.end(), 'x'), std::ptrdiff_t(limit - 1 - 21));  // time stamp: 21
}

TEST(FileSink, AppendsToTheFileOfAnEarlierRun) {
  test::TempFolder folder;
  test::writeFile(folder / "debug.log", "earlier run\n");
  {
    auto sink = addFileSink(folder.path());
    log::info("this run");
  }
  auto text = test::readFile(folder / "debug.log");
  // Searching backwards from position 0 can match only at the very start, so this means the text
  // begins with the earlier run.
  EXPECT_EQ(text.rfind("earlier run\n", 0), 0u);
  EXPECT_NE(text.find("this run"), std::string::npos);
}

}  // namespace
}  // namespace rehearse
