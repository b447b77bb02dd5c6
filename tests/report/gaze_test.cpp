// Where the speaker looked: each room's regions by the head's direction, the spans a frame's
// samples make, the shares of the talk, and the file they are kept in beside the recording.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "report/gaze.h"
#include "report/report_file.h"

namespace rehearse::report::test {
namespace {

struct RegionCase {
  double yaw;
  double pitch;
  bool onSlides;
  std::string speaking;
  std::string booth;
};

TEST(Gaze, EachRoomsRegionsByTheHeadsDirection) {
  const RegionCase cases[] = {
      {0, 0, false, region::audience, region::stage},
      {55, 10, false, region::audience, region::elsewhere},  // the audience is wider than the stage
      {-70, 0, false, region::elsewhere, region::elsewhere},
      {180, 0, false, region::elsewhere, region::elsewhere},  // behind
      {0, 0, true, region::slides, region::stage},            // the ray meets a monitor first
      {0, 35, true, region::slides, region::stage},
      {0, 35, false, region::down, region::stage},
      {0, 45, false, region::down, region::notes},  // the note-taking view shows from 45 down
      {120, 90, false, region::down, region::notes},
      {0, -40, false, region::elsewhere, region::elsewhere},  // the ceiling
  };
  for (const RegionCase& c : cases) {
    EXPECT_EQ(speakingRegion({c.yaw, c.pitch}, c.onSlides), c.speaking) << c.yaw << " " << c.pitch;
    EXPECT_EQ(boothRegion({c.yaw, c.pitch}), c.booth) << c.yaw << " " << c.pitch;
  }
  // The viewer's pitch as the camera's angle turns it: 300 is 60 up, 405 is 45 down.
  EXPECT_FALSE(looksAtNotes(300));
  EXPECT_TRUE(looksAtNotes(405));
  EXPECT_TRUE(looksAtNotes(-300));
}

TEST(Gaze, FramesMakeSpansAndTheirSharesOfTheTalk) {
  GazeTrack track;
  EXPECT_TRUE(track.spans(5).empty());
  for (double t = 0; t < 6; t += 0.5) track.sample(t, t < 3 ? region::audience : region::slides);
  track.sample(6, region::audience);
  track.sample(5, region::down);  // out of order: a clock never runs back
  track.sample(std::nan(""), region::down);
  std::vector<GazeSpan> spans = track.spans(8);
  EXPECT_EQ(spans, (std::vector<GazeSpan>{{0, 3, region::audience}, {3, 6, region::slides},
                                          {6, 8, region::audience}}));
  GazeFigures f = gazeFigures(spans, GazeRoom::Speaking);
  EXPECT_EQ(f, (GazeFigures{{{region::audience, 5.0 / 8}, {region::slides, 3.0 / 8},
                             {region::down, 0}, {region::elsewhere, 0}}}));
  EXPECT_EQ(gazeFigures({}, GazeRoom::Booth), GazeFigures{});
  EXPECT_EQ(gazeFigures(spans, GazeRoom::Booth).shares[0], (GazeShare{region::stage, 0}));
}

// The report takes the spans of a VR practice within its recording only.
TEST(Gaze, AVRReportTakesTheSpansWithinItsRecording) {
  auto clip = std::make_shared<AudioClip>(AudioClip{"talk", 1, 44100, std::vector<float>(44100 * 4, 0.0f)});
  ReportInput input;
  input.recording = clip;
  input.kind = PracticeKind::InterpretingVR;
  input.gaze = {{0, 3, region::stage}, {3, 4.5, region::notes}, {4.5, 5, region::stage}};
  Report r = computeReport(input);
  EXPECT_EQ(r.gazeLane, (std::vector<GazeSpan>{{0, 3, region::stage}, {3, 4, region::notes}}));
  ASSERT_TRUE(r.gaze);
  EXPECT_DOUBLE_EQ(r.gaze->shares[1].share, 0.25);
  input.kind = PracticeKind::NonVR;
  EXPECT_EQ(computeReport(input).gaze, std::nullopt);
}

TEST(Gaze, KeptBesideTheRecordingAndABadFileIsNone) {
  auto folder = std::filesystem::temp_directory_path() / ("gaze-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(loadGaze(folder), std::nullopt);
  KeptGaze kept{GazeRoom::Booth, {{0, 1.5, region::stage}, {1.5, 2, region::notes}}};
  ASSERT_EQ(saveGaze(folder, kept), std::nullopt);
  auto back = loadGaze(folder);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->room, GazeRoom::Booth);
  EXPECT_EQ(back->spans, kept.spans);
  std::ofstream(folder / gazeFileName)
      << R"({"version": 1, "room": "speaking", "spans": [[0, 1, "audience"], [2, 1, "down"],)"
         R"( [1, 2], ["a", 3, "down"], [3, 4, "slides"]]})";
  EXPECT_EQ(loadGaze(folder)->spans,
            (std::vector<GazeSpan>{{0, 1, region::audience}, {3, 4, region::slides}}));
  std::ofstream(folder / gazeFileName) << R"({"version": 1, "room": "garden", "spans": []})";
  EXPECT_EQ(loadGaze(folder), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rehearse::report::test
