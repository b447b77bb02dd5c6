// The figures a student follows: each against its range to aim for, the time axis of the
// timeline, and the progress charts worked out from the reports kept on the phone.
#include <unistd.h>

#include "report/progress.h"
#include "report/report_file.h"
#include "report/picture_canvas.h"
#include "report/timeline_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace rehearse::report::test {
namespace {

// Follows a figure from a report to a picture: figureOf reads it, aimFor and classify judge it,
// progressGroups gathers it by exercise, and drawProgressChart paints the resulting series. The
// practice helper builds the reports for the figure and grouping tests, so changing its constants
// shifts expected values in several places. Only the first grouping test goes through disk; the
// second hands its reports over directly.
TEST(FigureRanges, ClassifiedAgainstTheRangeToAimFor) {
  // The ends of a range belong to it: for a talk 120 and 160 are Within, while 119.9 is Below and
  // 161 Above.
  const struct {
    Figure figure;
    PracticeKind kind;
    double value;
    InRange expected;
  } cases[] = {
      {Figure::Pace, PracticeKind::SpeakingVR, 119.9, InRange::Below},
      {Figure::Pace, PracticeKind::SpeakingVR, 120, InRange::Within},
      {Figure::Pace, PracticeKind::SpeakingVR, 160, InRange::Within},
      {Figure::Pace, PracticeKind::SpeakingVR, 161, InRange::Above},
      // An interpretation follows its source: a talk's pace would be too fast for it.
      {Figure::Pace, PracticeKind::NonVR, 150, InRange::Above},
      {Figure::Pace, PracticeKind::InterpretingVR, 110, InRange::Within},
      {Figure::PausesPerMinute, PracticeKind::NonVR, 3, InRange::Below},
      {Figure::PausesPerMinute, PracticeKind::NonVR, 20, InRange::Above},
      {Figure::FillersPer100, PracticeKind::SpeakingVR, 0, InRange::Within},
      {Figure::FillersPer100, PracticeKind::SpeakingVR, 3.5, InRange::Above},
      {Figure::EarVoiceSpan, PracticeKind::NonVR, 1.2, InRange::Below},
      {Figure::EarVoiceSpan, PracticeKind::NonVR, 3, InRange::Within},
      {Figure::EarVoiceSpan, PracticeKind::InterpretingVR, 6, InRange::Above},
      // Below the monotone flag's threshold is below the range.
      {Figure::PitchVariation, PracticeKind::SpeakingVR, 1.9, InRange::Below},
      {Figure::PitchVariation, PracticeKind::SpeakingVR, 3.5, InRange::Within},
      {Figure::AudienceShare, PracticeKind::SpeakingVR, 45, InRange::Below},
      {Figure::AudienceShare, PracticeKind::SpeakingVR, 60, InRange::Within},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.value, aimFor(c.figure, c.kind)), c.expected)
        << int(c.figure) << " " << c.value;
}

// The pace is stored as handed in, not worked out from the other word figures. Eight pauses in a
// length of 60 s make 8 a minute. Only kinds other than SpeakingVR get an ear-voice span, which
// decides how many series a group has.
Report practice(const std::string& id, PracticeKind kind, int module, const std::string& ex,
                double wordsPerMinute) {
  Report r{.id = id, .owner = "u1", .kind = kind, .module = module, .exercise = ex, .length = 60};
  r.pauses = PauseFigures{40, 0.66, 8, 0.6, 1.5};
  r.words = WordFigures{100, 2, 150, wordsPerMinute, 2};
  if (kind != PracticeKind::SpeakingVR) r.earVoice = EarVoiceSpan{{2.5, 3.5}, 3, 3.4, 1};
  return r;
}

TEST(FigureRanges, FiguresOfAReport) {
  Report r = practice("20260301T100000Z", PracticeKind::NonVR, 2, "ex1_elementary", 110);
  EXPECT_EQ(figureOf(r, Figure::Pace), 110);
  EXPECT_EQ(figureOf(r, Figure::PausesPerMinute), 8) << "8 pauses in 60 s";
  EXPECT_EQ(figureOf(r, Figure::FillersPer100), 2);
  EXPECT_EQ(figureOf(r, Figure::EarVoiceSpan), 3);
  // Only the lags are emptied and the stored 3 stays, so the figure must look at the lags before
  // it believes the summary.
  r.earVoice->lags = {std::nullopt, std::nullopt};
  EXPECT_EQ(figureOf(r, Figure::EarVoiceSpan), std::nullopt) << "never followed: no span";
  r.length = 0;
  EXPECT_EQ(figureOf(r, Figure::PausesPerMinute), std::nullopt);
  // This has to come before the words are reset below, as it writes through the optional.
  r.words->perMinuteOverall = std::numeric_limits<double>::infinity();
  EXPECT_EQ(figureOf(r, Figure::Pace), std::nullopt) << "a file may hold anything";
  r.words.reset();
  EXPECT_EQ(figureOf(r, Figure::FillersPer100), std::nullopt);

  EXPECT_EQ(figureOf(r, Figure::PitchVariation), std::nullopt);
  EXPECT_EQ(figureOf(r, Figure::AudienceShare), std::nullopt);
  r.voice = VoiceFigures{.pitchVariationSemitones = 2.75};
  EXPECT_EQ(figureOf(r, Figure::PitchVariation), 2.75);
  // Shares without an audience entry give no figure at all, not 0; once 0.6 is added below, the
  // fraction reads as 60 percent.
  r.gaze = GazeFigures{{{"slides", 0.3}, {"elsewhere", 0.1}}};
  EXPECT_EQ(figureOf(r, Figure::AudienceShare), std::nullopt) << "never looked at the audience is no share";
  r.gaze->shares.push_back({"audience", 0.6});
  EXPECT_EQ(figureOf(r, Figure::AudienceShare), 60);
}

// Ticks stop at the last round step inside the length: 28 s steps by 5 and ends at 0:25, 61 s
// steps by 10 and ends at 1:00. Minutes run on past the hour mark, and a zero or NaN length still
// gets its first tick.
TEST(TimelinePicture, TheAxisTicksAtRoundTimes) {
  const struct {
    double length;
    std::vector<std::string> labels;
  } cases[] = {
      {4, {"0:00", "0:01", "0:02", "0:03", "0:04"}},
      {28, {"0:00", "0:05", "0:10", "0:15", "0:20", "0:25"}},
      {61, {"0:00", "0:10", "0:20", "0:30", "0:40", "0:50", "1:00"}},
      {300, {"0:00", "1:00", "2:00", "3:00", "4:00", "5:00"}},
      {3600, {"0:00", "10:00", "20:00", "30:00", "40:00", "50:00", "60:00"}},
      {0, {"0:00"}},
      {std::numeric_limits<double>::quiet_NaN(), {"0:00"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> labels;
    for (const AxisTick& t : timeAxis(c.length)) labels.push_back(t.label);
    EXPECT_EQ(labels, c.labels) << c.length;
  }
  EXPECT_LE(timeAxis(1e12).size(), 7u) << "a length from a file never asks for millions";
}

class ProgressFromFiles : public ::testing::Test {
 protected:
  // The process id and test name keep tests running side by side out of each other's folder. The
  // folder is removed but not made, so saving has to create it.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("progress-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(ProgressFromFiles, PerExerciseNewestOnTheRight) {
  const Report kept[] = {
      practice("20260301T100000Z", PracticeKind::NonVR, 2, "ex1_elementary", 90),
      practice("20260302T100000Z", PracticeKind::InterpretingVR, 2, "ex1_elementary", 100),
      practice("20260303T100000Z", PracticeKind::SpeakingVR, 0, "", 130),
      practice("20260304T100000Z", PracticeKind::NonVR, 2, "ex2_advanced", 120),
      practice("20260305T100000Z", PracticeKind::NonVR, 2, "ex1_elementary", 115),
  };
  for (const Report& r : kept) ASSERT_EQ(saveReport(folder, r), std::nullopt);
  std::vector<Report> listed = listReports(folder, "u1");
  std::vector<ProgressGroup> groups = progressGroups(listed);
  // Five reports fall into three groups, ordered by their newest practice: ex1 on the 5th, ex2 on
  // the 4th, the talk on the 3rd.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].exercise, "ex1_elementary") << "practised last, shown first";
  EXPECT_EQ(groups[0].practices, 3u) << "a VR and a non-VR practice of one exercise";
  ASSERT_EQ(groups[0].series.size(), 4u);
  EXPECT_EQ(groups[0].series[0].figure, Figure::Pace);
  // The list comes newest first, so grouping has to turn the values round for the chart to run
  // from old to new.
  EXPECT_EQ(groups[0].series[0].values, (std::vector<double>{90, 100, 115}));
  EXPECT_EQ(groups[0].series[3].figure, Figure::EarVoiceSpan);
  EXPECT_EQ(groups[1].exercise, "ex2_advanced");
  EXPECT_TRUE(groups[2].speaking);
  EXPECT_EQ(groups[2].series.size(), 3u) << "a talk has no ear-voice span";
  EXPECT_EQ(groups[2].series[0].aim, aimFor(Figure::Pace, PracticeKind::SpeakingVR));

  // A limit of 2 drops the oldest value, 90, and not the newest.
  EXPECT_EQ(progressGroups(listed, 2)[0].series[0].values, (std::vector<double>{100, 115}))
      << "only the last practices";
}

TEST_F(ProgressFromFiles, AFigureMissingFromSomePracticesLeavesThemOut) {
  Report noWords = practice("20260302T100000Z", PracticeKind::NonVR, 1, "ex1_elementary", 0);
  noWords.words.reset();
  Report never = noWords;
  never.id = "20260303T100000Z";
  never.pauses.reset();
  never.earVoice.reset();
  // Newest first, the order in which listReports returns them.
  const Report reports[] = {never, noWords,
                            practice("20260301T100000Z", PracticeKind::NonVR, 1, "ex1_elementary", 95)};
  std::vector<ProgressGroup> groups = progressGroups(reports);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].practices, 3u);
  ASSERT_EQ(groups[0].series.size(), 4u);
  EXPECT_EQ(groups[0].series[0].values, (std::vector<double>{95}));
  // A practice counts in the total even when it adds no value: the newest has neither words nor
  // pauses, so three practices leave one pace and two pause values.
  EXPECT_EQ(groups[0].series[1].values, (std::vector<double>{8, 8}));
}

// Rows follow one another from the top, four bytes a pixel: in a picture 300 wide, (80, 60) starts
// at byte (60 * 300 + 80) * 4 = 72320. The caller must keep x and y inside the picture.
Rgba pixel(const Texture& t, int x, int y) {
  Rgba out;
  std::copy_n(t.rgba.begin() + (std::ptrdiff_t(y) * t.width + x) * 4, 4, out.begin());
  return out;
}

// The line goes from the oldest on the left to the newest on the right, over the shaded range.
TEST(ProgressChart, NewestOnTheRightOverTheShadedRange) {
  ProgressSeries rising{Figure::Pace, {100, 140}, {60, 120, 180}};
  TexturePtr chart = drawProgressChart(rising, 300, 120);
  ASSERT_EQ(chart->width, 300);
  ASSERT_EQ(chart->height, 120);
  // Finds the line in a column as its darkest row, which needs the line to be darker than the band
  // and the background. The start value, 766, is one above white's sum, so even a white column
  // yields a row; on a tie the upper row wins.
  auto darkest = [&](int x) {
    int best = -1, darkness = 255 * 3 + 1;
    for (int y = 0; y < chart->height; ++y) {
      Rgba p = pixel(*chart, x, y);
      if (p[0] + p[1] + p[2] < darkness) darkness = p[0] + p[1] + p[2], best = y;
    }
    return best;
  };
  EXPECT_GT(darkest(20), darkest(150)) << "lower value, lower on the picture";
  EXPECT_GT(darkest(150), darkest(280));
  // The band holds 100..140 on a scale of about 60..180: its middle row is shaded, far from it not.
  Rgba inBand = pixel(*chart, 80, 60), outside = pixel(*chart, 80, 12);
  EXPECT_NE(inBand, outside);
  EXPECT_EQ(outside, tokenColour("colour.surface"));
  EXPECT_EQ(inBand, tokenColour("colour.reportAim"));

  // No values, huge opposite ones and a NaN must still give a whole picture, 40 * 20 * 4 = 3200
  // bytes; what is drawn is left open.
  for (const ProgressSeries& odd : {ProgressSeries{Figure::Pace, {100, 140}, {}},
                                    ProgressSeries{Figure::Pace, {100, 140}, {1e300, -1e300}},
                                    ProgressSeries{Figure::Pace, {100, 140}, {std::nan("")}}})
    EXPECT_EQ(drawProgressChart(odd, 40, 20)->rgba.size(), 40u * 20 * 4);
}

}  // namespace
}  // namespace rehearse::report::test
