// The transcript file beside a recording: it keeps the recogniser's words with their timings for
// the practice report, and a file of the first version, which kept the results only, still reads.
#include <gtest/gtest.h>

#include "audio/recording_transcript.h"

namespace rehearse {
namespace {

// The first result reads like the heading of a words section, so a parser that searched for that
// text would split the file in the wrong place. 1.0 / 3 has no exact decimal form, so the exact
// comparison needs enough digits written to give the same double back.
const RecordingTranscript withWords{
    132300, 0xfeedbeef, {"words 2", "good morning"},
    std::vector<WordTiming>{{"good", 0.1, 0.43}, {"morning", 1.0 / 3, 2.718281828}, {"++UM++", 3, 3.5}}};

TEST(RecordingTranscriptFile, WordsAndTheirTimingsReadBackExactly) {
  EXPECT_EQ(parseTranscript(formatTranscript(withWords)), withWords);
  RecordingTranscript none = withWords;
  none.words = std::vector<WordTiming>{};
  EXPECT_EQ(parseTranscript(formatTranscript(none)), none) << "no words is not unknown words";
}

TEST(RecordingTranscriptFile, AFirstVersionFileHasItsResultsAndNoWords) {
  // This version gives no result count: the results are the lines after the checksum, up to the
  // end.
  auto read = parseTranscript("rehearse transcript 1\nframes 441000\nfnv1a64 ff\nhello\nworld\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->results, (std::vector<std::string>{"hello", "world"}));
  EXPECT_FALSE(read->words);
  RecordingTranscript old = withWords;
  // Unset words, unlike an empty list, make the formatter write the first version, whose heading
  // is 22 characters with its newline.
  old.words.reset();
  EXPECT_EQ(formatTranscript(old).substr(0, 22), "rehearse transcript 1\n") << "written as before";
}

TEST(RecordingTranscriptFile, AFileThatDoesNotAddUpIsNotATranscript) {
  std::string good = formatTranscript(withWords);
  struct Case {
    std::string what, text;
  };
  // The text in from must occur in the good file, since replace throws when find returns npos.
  // Only the first match changes, so each case has one fault.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  for (const Case& c : {Case{"cut in its words", good.substr(0, good.size() - 12)},
                        Case{"more words than it counts", good + "4 5 extra\n"},
                        Case{"a result count past the end", replaced("results 2", "results 9")},
                        Case{"a time that is not a number", replaced("0.1 0.43", "0.1 soon")},
                        Case{"no words section", replaced("\nwords 3\n", "\n")}})
    EXPECT_EQ(parseTranscript(c.text), std::nullopt) << c.what;
}

}  // namespace
}  // namespace rehearse
