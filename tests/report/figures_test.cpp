// The report's figures: pauses from speech stretches, pace and fillers from the recogniser's
// words, the ear-voice span from two lanes with known lags, and what a report says when a
// figure cannot be worked out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generated_audio.h"
#include "report/practice_report.h"
#include "report/picture_canvas.h"
#include "report/timeline_picture.h"

namespace rehearse::report::test {
namespace {

// Feeds the figures with spans, words and tones whose right answers can be worked out by hand. The
// single figures come first, then computeReport, which puts them together from one recording and
// lists what is missing, and last drawTimeline, checked pixel by pixel. Where a recording is
// needed, tones in a silent clip stand for speech and detectSpeech has to find them.
TEST(PauseFigures, SpeakingTimeRatioAndPausesBetweenStretches) {
  std::vector<Span> speech{{1, 3}, {3.5, 6}, {8, 9}};
  PauseFigures f = pauseFigures(speech, 10);
  // 2 + 2.5 + 1 = 5.5 s of speech in 10 s. The gaps are 0.5 and 2 s, hence the mean of 1.25; the
  // silence before the first stretch and after the last is no pause.
  EXPECT_DOUBLE_EQ(f.speakingTime, 5.5);
  EXPECT_DOUBLE_EQ(f.phonationRatio, 0.55);
  EXPECT_EQ(f.pauses, 2);
  EXPECT_DOUBLE_EQ(f.meanPause, 1.25);
  EXPECT_DOUBLE_EQ(f.longestPause, 2);
  EXPECT_EQ(pauseFigures({}, 10), PauseFigures{});
  // A length of 0 gives a ratio of 0 instead of a division by zero.
  EXPECT_EQ(pauseFigures(speech, 0).phonationRatio, 0);
}

std::vector<WordTiming> scripted(const std::vector<std::string>& words) {
  std::vector<WordTiming> out;
  double at = 0;
  // Words follow each other without a gap, 0.4 s each: 0 to 0.4, 0.4 to 0.8. The start is read
  // before at grows because a braced list is evaluated from left to right; arguments of an
  // ordinary call would not promise that order.
  for (const auto& w : words) out.push_back({w, at, at += 0.4});
  return out;
}

// The times are given apart from the words, so the pace rests on them and not on the 0.4 s per
// word of scripted().
struct WordCase {
  std::string name;
  std::vector<std::string> words;
  double speakingTime;
  double length;
  WordFigures expected;
};

class Words : public ::testing::TestWithParam<WordCase> {};

TEST_P(Words, PaceOverSpeakingTimeAndOverTheWholeAndFillersPer100Words) {
  const WordCase& c = GetParam();
  EXPECT_EQ(wordFigures(scripted(c.words), c.speakingTime, c.length), c.expected);
}

// Expected are words, fillers, words a minute of speaking, words a minute of the whole, and
// fillers per 100 words. In "plain", 5 words in 2 s make 150 and in 6 s make 50. Fillers are not
// words: the second case has 4 words and 5 fillers, so 4 in 3 s make 80 and 5 to 4 make 125.
// Without words or without time the rates are 0.
INSTANTIATE_TEST_SUITE_P(
    Scripted, Words,
    ::testing::Values(
        WordCase{"plain", {"we", "agreed", "on", "the", "plan"}, 2, 6, {5, 0, 150, 50, 0}},
        WordCase{"listed_fillers_any_case",
                 {"um", "we", "UH", "agreed", "er", "ah", "hmm", "on", "plan"}, 3, 3,
                 {4, 5, 80, 80, 125}},
        WordCase{"recogniser_tokens",
                 {"[SPEECH]", "we", "++UM++", "<sil>", "[NOISE]", "agreed"}, 1, 2,
                 {2, 2, 120, 60, 100}},
        WordCase{"only_fillers", {"um", "uh"}, 1, 2, {0, 2, 0, 0, 0}},
        WordCase{"no_time", {"we"}, 0, 0, {1, 0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Source segments every 10 s; the interpretation starts each one `lag` seconds later.
std::vector<Span> lane(double lag, int count = 3) {
  std::vector<Span> out;
  // A lag of 3 gives 3 to 7, 13 to 17 and 23 to 27. The lags tested stay below the 10 s between
  // segments, so an answer begins before the next segment does.
  for (int i = 0; i < count; ++i) out.push_back({10.0 * i + lag, 10.0 * i + lag + 4});
  return out;
}

class KnownLag : public ::testing::TestWithParam<double> {};

TEST_P(KnownLag, EverySegmentsLagExactly) {
  double lag = GetParam();
  EarVoiceSpan span = earVoiceSpan(lane(0), lane(lag));
  ASSERT_EQ(span.lags.size(), 3u);
  // A segment without a lag counts as -1 and fails the check, where reading the empty value would
  // be an error.
  for (const auto& l : span.lags) EXPECT_NEAR(l.value_or(-1), lag, 1e-9);
  EXPECT_NEAR(span.median, lag, 1e-9);
  EXPECT_NEAR(span.p90, lag, 1e-9);
  EXPECT_DOUBLE_EQ(span.followedShare, 1);
}

// The lanes heard from recordings: bursts for the source, bursts `lag` seconds later for the
// interpretation, on a recording that started 0.2 s before the source.
TEST_P(KnownLag, FromRecordedLanesWithin10ms) {
  double lag = GetParam(), offset = 0.2;
  // Long enough for the last burst: with a lag of 6 it runs from 26.7 to 30.7 s.
  auto source = silence(40), interpretation = silence(40);
  for (const Span& s : lane(0.5)) addTone(*source, s);
  for (const Span& s : lane(0.5 + lag + offset)) addTone(*interpretation, s, 0.1f);
  // Moves the source onto the recording's clock: a burst at 0.5 s becomes 0.7 s, and the
  // interpretation starts at 0.7 s plus the lag, so the offset cancels out.
  EarVoiceSpan span = earVoiceSpan(shifted(detectSpeech(*source), offset),
                                   detectSpeech(*interpretation));
  ASSERT_EQ(span.lags.size(), 3u);
  for (const auto& l : span.lags) EXPECT_NEAR(l.value_or(-1), lag, 0.01);
}

// Both KnownLag tests run with each of these lags.
INSTANTIATE_TEST_SUITE_P(Lags, KnownLag, ::testing::Values(1.0, 3.0, 6.0));

TEST(EarVoiceSpan, LateAndNeverFollowedSegmentsMedianAndP90) {
  std::vector<Span> source{{0, 2}, {10, 12}, {20, 22}, {30, 32}, {50, 52}};
  // Lags 1, 2, 4, 12; the last segment is never followed. Speech already under way when a
  // segment starts does not follow it.
  std::vector<Span> interpretation{{1, 9}, {12, 21}, {24, 25}, {42, 43}};
  EarVoiceSpan span = earVoiceSpan(source, interpretation);
  EXPECT_EQ(span.lags, (std::vector<std::optional<double>>{1, 2, 4, 12, std::nullopt}));
  // Midway between 2 and 4; the segment without a lag is left out.
  EXPECT_DOUBLE_EQ(span.median, 3);
  // Interpolated between the sorted lags: 0.9 of the way over three steps is 2.7, so 4 + 0.7 * 8 =
  // 9.6.
  EXPECT_DOUBLE_EQ(span.p90, 9.6);
  // Four segments have a lag but three count as followed: the one of 12 s is too late, while
  // KnownLag shows that 6 s still counts.
  EXPECT_DOUBLE_EQ(span.followedShare, 3.0 / 5);
  EXPECT_EQ(earVoiceSpan({}, interpretation).followedShare, 0);
}

// Stretches at 1 to 4 and 5 to 9 s leave one pause. The source shifted by 0.2 starts at 0.2 and
// 4.2, so both lags are 0.8. Each test changes one copy of this input.
ReportInput spokenInput(PracticeKind kind) {
  auto clip = silence(12);
  addTone(*clip, {1, 4});
  addTone(*clip, {5, 9});
  return {.id = "20260301T100000Z", .kind = kind, .module = 2, .exercise = "ex1",
          .recording = clip, .words = scripted({"we", "agreed", "um"}),
          .source = std::vector<Span>{{0, 3}, {4, 6}}, .sourceOffset = 0.2};
}

TEST(ComputeReport, AllFiguresOfAnInterpretingPractice) {
  Report r = computeReport(spokenInput(PracticeKind::NonVR));
  EXPECT_NEAR(r.length, 12, 1e-9);
  ASSERT_EQ(r.speech.size(), 2u);
  EXPECT_EQ(r.source, (std::vector<Span>{{0.2, 3.2}, {4.2, 6.2}}));
  ASSERT_TRUE(r.pauses && r.words && r.earVoice);
  EXPECT_EQ(r.pauses->pauses, 1);
  EXPECT_EQ(r.words->words, 2);
  EXPECT_EQ(r.words->fillers, 1);
  EXPECT_NEAR(r.earVoice->median, 0.8, 0.01);
  EXPECT_TRUE(r.missing.empty());
}

TEST(ComputeReport, SaysWhatIsMissing) {
  ReportInput silent = spokenInput(PracticeKind::NonVR);
  silent.recording = silence(12);
  Report r = computeReport(silent);
  EXPECT_FALSE(r.pauses || r.words || r.earVoice);
  EXPECT_EQ(r.source.size(), 2u) << "the source lane still shows";
  // One reason covers all three absent figures; the words and the source that were given add no
  // reasons of their own.
  EXPECT_EQ(r.missing, (std::vector<std::string>{missing::noSpeech}));

  ReportInput noSource = spokenInput(PracticeKind::InterpretingVR);
  noSource.source.reset();
  noSource.words.clear();
  r = computeReport(noSource);
  EXPECT_TRUE(r.pauses.has_value());
  // The order of the reasons is compared too: words before source.
  EXPECT_EQ(r.missing, (std::vector<std::string>{missing::noWords, missing::noSource}));

  ReportInput chinese = spokenInput(PracticeKind::NonVR);
  chinese.english = false;
  r = computeReport(chinese);
  EXPECT_FALSE(r.words.has_value());
  EXPECT_TRUE(r.earVoice.has_value()) << "the lag does not depend on the language";
  EXPECT_EQ(r.missing, (std::vector<std::string>{missing::notEnglish}));

  ReportInput speaking = spokenInput(PracticeKind::SpeakingVR);
  speaking.source.reset();
  r = computeReport(speaking);
  EXPECT_TRUE(r.missing.empty()) << "a talk has no source to miss";
  EXPECT_FALSE(r.earVoice.has_value());

  ReportInput none = spokenInput(PracticeKind::NonVR);
  none.recording = nullptr;
  // No recording at all is reported like a silent one.
  EXPECT_EQ(computeReport(none).missing.front(), missing::noSpeech);
}

// Lanes from the top: the source, the user's speech with the pauses under it, the voice's
// loudness with its pitch, and where the speaker looked.
TEST(TimelinePicture, SourceSpeechPausesVoiceAndGazeLanes) {
  Report r;
  // Ten seconds on 100 pixels: x is the time in tenths of a second, so x = 25 below is 2.5 s.
  r.length = 10;
  r.speech = {{2, 4}, {6, 8}};
  r.source = {{0, 5}};
  r.voice = VoiceFigures{200, 0, 0, false, 0, 0};
  // Fifty points over 10 s are 0.2 s each, so the first 25 fill the first 5 s.
  for (int i = 0; i < 50; ++i) r.voiceLane.push_back(i < 25 ? VoicePoint{200, -6} : VoicePoint{0, -120});
  r.gazeLane = {{0, 6, "audience"}, {6, 10, "slides"}};
  TexturePtr t = drawTimeline(r, 100, 100);
  // Fatal, because pixel() below reads the buffer by computed position without a check.
  ASSERT_EQ(t->rgba.size(), 100u * 100 * 4);
  auto pixel = [&](int x, int y) {
    // Rows follow one another from the top, four bytes a pixel; the alpha byte is left out of the
    // comparison.
    const std::uint8_t* p = &t->rgba[(std::size_t(y) * 100 + std::size_t(x)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto rgb = [](const char* token) {
    Rgba c = tokenColour(token);
    return std::array<int, 3>{c[0], c[1], c[2]};
  };
  const auto blue = rgb("colour.reportSource"), green = rgb("colour.reportSpeech"),
             red = rgb("colour.reportPause"), loud = rgb("colour.reportLoudness"),
             pitch = rgb("colour.reportPitch"), axis = rgb("colour.textMuted");
  EXPECT_EQ(pixel(25, 12), blue);
  EXPECT_NE(pixel(75, 12), blue);
  // 3 s lies in the first stretch, 5 s between the two.
  EXPECT_EQ(pixel(30, 32), green);
  EXPECT_NE(pixel(50, 32), green);
  EXPECT_EQ(pixel(50, 44), red) << "the pause between 4 s and 6 s";
  EXPECT_NE(pixel(90, 44), red) << "after the last stretch is no pause";
  EXPECT_EQ(pixel(20, 68), loud) << "loud for the first 5 s";
  EXPECT_NE(pixel(80, 68), loud) << "silence after";
  EXPECT_EQ(pixel(20, 59), pitch) << "at the median, mid-lane";
  EXPECT_EQ(pixel(30, 80), green) << "the audience";
  EXPECT_EQ(pixel(80, 80), blue) << "the slides";
  EXPECT_EQ(pixel(20, 96), axis) << "a tick of the axis at 0:02";
  EXPECT_NE(pixel(30, 96), axis);
}

// A report file may hold any numbers; the picture stays a picture and is drawn at once.
TEST(TimelinePicture, OutlandishTimesFromAFileAreKeptOnThePicture) {
  Report r;
  // Turning a double this large into an int is undefined, so times have to be limited before they
  // become pixels, and a loop over each second of this length would never end.
  r.length = 1e300;
  r.speech = {{-1e300, -1e299}, {1e299, 1e300}};
  r.source = {{0, 1e308}};
  r.voice = VoiceFigures{1e-300, 0, 0, false, 0, 0};
  // NaN compares false with everything, so it slips through a plain limit between two bounds.
  r.voiceLane = {{1e300, 1e300}, {-1, -1e300}, {std::nan(""), std::nan("")}};
  r.gazeLane = {{-1e300, 1e300, "down"}};
  TexturePtr t = drawTimeline(r, 100, 50);
  // What is drawn is left open; the test asks that drawing ends and the picture has its full size.
  EXPECT_EQ(t->rgba.size(), 100u * 50 * 4);
}

}  // namespace
}  // namespace rehearse::report::test
