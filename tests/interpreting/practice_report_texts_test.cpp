// The report's words: the exercise by its name, the figures as cards against their ranges,
// the transcript with its fillers and long pauses marked, in the module's three languages.
#include "interpreting/practice_report_texts.h"

#include <gtest/gtest.h>

namespace rehearse::report_texts {
namespace {

using report::InRange;
using report::PracticeKind;
using report::Report;

TEST(ReportTexts, TheExerciseByItsName) {
  const struct {
    int module;
    const char* tag;
    const char* lang;
    const char* name;
  } cases[] = {
      {2, "ex1_elementary", "EN", "Module 2 · Ex. 2.1 · Elementary"},
      {3, "ex2_advanced", "EN", "Module 3 · Ex. 3.2 · Advanced"},
      {2, "ex1_elementary", "TC", "單元 2 · 練習 2.1 · 初級"},
      {2, "ex3_advanced", "SC", "单元 2 · 练习 2.3 · 高级"},
      // Anything else is left out rather than shown as an internal tag.
      {2, "ex1_expert", "EN", ""},
      {2, "ex1_elementary_x", "EN", ""},
      {2, "", "EN", ""},
      {0, "ex1_elementary", "EN", ""},
      {2, "exx_elementary", "EN", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exerciseName(c.module, c.tag, c.lang), c.name) << c.module << " " << c.tag;
  EXPECT_EQ(groupName(true, 0, "", "EN"), "Public speaking");
  EXPECT_EQ(groupName(false, 2, "ex1_elementary", "SC"), "单元 2 · 练习 2.1 · 初级");
}

Report interpreted() {
  Report r{.id = "20261224T235300Z", .kind = PracticeKind::NonVR, .module = 2,
           .exercise = "ex1_elementary", .length = 60};
  r.pauses = report::PauseFigures{40, 0.66, 12, 0.6, 1.5};  // 12 pauses a minute
  r.words = report::WordFigures{150, 6, 160, 150, 4};       // too fast, too many fillers
  r.earVoice = report::EarVoiceSpan{{2.5, 3.5}, 3, 3.4, 1};
  return r;
}

// A Hong Kong phone shows the practice of 23:53 UTC as the next morning, and no internal tag.
TEST(ReportTexts, SubtitleInLocalTimeWithTheExercisesName) {
  EXPECT_EQ(subtitle(interpreted(), "EN", 8 * 3600),
            "2026-12-25 07:53 · Non-VR practice\nModule 2 · Ex. 2.1 · Elementary");
  EXPECT_EQ(subtitle(interpreted(), "TC", 0), "2026-12-24 23:53 · 非VR練習\n單元 2 · 練習 2.1 · 初級");
  EXPECT_EQ(row(interpreted(), "EN", -5 * 3600).substr(0, 16), "2026-12-24 18:53");
}

TEST(ReportTexts, CardsAgainstTheRangeToAimFor) {
  std::vector<Card> en = cards(interpreted(), "EN");
  ASSERT_EQ(en.size(), 4u);
  EXPECT_EQ(en[0].label, "Pace");
  EXPECT_EQ(en[0].value, "150 wpm");
  EXPECT_EQ(en[0].aim, "Aim: 100–140 words/min");
  EXPECT_EQ(en[0].range, InRange::Above);
  EXPECT_EQ(en[0].verdict, "Above the range");
  EXPECT_EQ(en[1].value, "12.0 /min");
  EXPECT_EQ(en[1].range, InRange::Within);
  EXPECT_EQ(en[2].range, InRange::Above);
  EXPECT_EQ(en[3].label, "Ear-voice span");
  EXPECT_EQ(en[3].value, "3.0 s");
  EXPECT_EQ(en[3].range, InRange::Within);

  std::vector<Card> sc = cards(interpreted(), "SC");
  EXPECT_EQ(sc[3].label, "听说时差");
  EXPECT_EQ(sc[3].aim, "目标：2–4 秒");
  EXPECT_EQ(cards(interpreted(), "TC")[1].verdict, "在範圍內");

  Report talk = interpreted();
  talk.kind = PracticeKind::SpeakingVR;
  talk.earVoice.reset();
  talk.words.reset();
  std::vector<Card> spoken = cards(talk, "EN");
  ASSERT_EQ(spoken.size(), 1u) << "only the figures the report has";
  EXPECT_EQ(spoken[0].label, "Pauses");

  talk.voice = report::VoiceFigures{.pitchVariationSemitones = 1.2, .monotone = true};
  talk.gaze = report::GazeFigures{{{"audience", 0.72}, {"slides", 0.28}}};
  spoken = cards(talk, "EN");
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[1].value, "1.2 semitones");
  EXPECT_EQ(spoken[1].range, InRange::Below);
  EXPECT_EQ(spoken[2].value, "72 %");
  EXPECT_EQ(spoken[2].aim, "Aim: 60–100 % of the talk");
  EXPECT_EQ(spoken[2].range, InRange::Within);
  EXPECT_EQ(cards(talk, "TC")[2].label, "望向觀眾");
}

// Every region's share, in the report's language; a region the panel has no word for is left
// out, and a report without gaze says nothing of it.
TEST(ReportTexts, TheFiguresSayWhereTheSpeakerLooked) {
  const struct {
    std::vector<report::GazeShare> shares;
    const char* lang;
    const char* line;
  } cases[] = {
      {{{"stage", 0.7}, {"notes", 0.23}, {"elsewhere", 0.07}}, "EN",
       "Where you looked: speaker 70%, notes 23%, elsewhere 7%"},
      {{{"audience", 0.6}, {"slides", 0.3}, {"down", 0.1}}, "TC", "視線：觀眾 60%、投影片 30%、向下 10%"},
      {{{"stage", 0.5}, {"notes", 0.5}}, "SC", "视线：讲者 50%、笔记 50%"},
      {{{"ceiling", 0.2}, {"notes", 0.8}}, "EN", "Where you looked: notes 80%"},
      {{{"ceiling", 1.0}}, "EN", ""},
  };
  for (const auto& c : cases) {
    Report r = interpreted();
    r.gaze = report::GazeFigures{c.shares};
    std::string text = figures(r, c.lang);
    if (*c.line) EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
    else EXPECT_EQ(text.find("looked"), std::string::npos) << text;
  }
  EXPECT_EQ(figures(interpreted(), "EN").find("looked"), std::string::npos);
}

TEST(ReportTexts, TheTranscriptMarksFillersAndLongPauses) {
  Report r = interpreted();
  r.speech = {{0.5, 2.0}, {2.3, 3.0}, {4.5, 6.0}};  // a short pause, then one of 1.5 s
  r.transcript = {{"<s>", 0, 0.5},  {"the", 0.5, 0.8}, {"Um", 0.9, 1.2},  {"plan", 1.3, 2.0},
                  {"works", 2.3, 3.0}, {"[NOISE]", 3.2, 3.4}, {"++UH++", 4.5, 4.8},
                  {"today", 4.9, 6.0}};
  EXPECT_EQ(transcript(r, "EN"), "the [Um] plan works (pause 1.5 s) [filler] today");
  EXPECT_EQ(transcript(r, "TC"), "the [Um] plan works （停頓 1.5 秒） [填充詞] today");
  r.transcript.clear();
  EXPECT_EQ(transcript(r, "EN"), "");
}

}  // namespace
}  // namespace rehearse::report_texts
