// Reports on disk: written whole and read back the same, listed newest first, and a file that
// is not a report (cut short, another version, a strange name) skipped rather than trusted.
#include <unistd.h>

#include "report/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rehearse::report::test {
namespace {

// Sends reports through saveReport and back through loadReport and listReports, comparing whole
// structs, so a field lost on the way shows up as a difference. Where a file must be damaged or
// old, writeRaw puts the text in the reports folder directly, past anything saveReport would
// refuse. The full helper fills the fields these comparisons rely on, so a field added to Report
// needs a value there too. Source speech is kept and read back through functions of its own.
class ReportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("report-files-" + std::to_string(::getpid()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Makes the folder first, since a test may write here before any report is saved. The stream is
  // a temporary that closes at the end of its statement, so the text is on disk before the test
  // reads it.
  void writeRaw(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder / reportsFolderName);
    std::ofstream(folder / reportsFolderName / name) << text;
  }
  std::filesystem::path folder;
};

// The word figures do not follow from the three-word transcript, so they must be read back as
// written, not recounted. One lag is absent to check that a gap in the list survives, and the
// voice lane keeps to tenths because saving rounds it.
Report full(const std::string& id) {
  return {.id = id,
          .owner = "u9",
          .kind = PracticeKind::InterpretingVR,
          .module = 2,
          .exercise = "ex1_elementary",
          .length = 30.5,
          .speech = {{1, 2.5}, {3, 9}},
          .source = {{0.2, 4}},
          .transcript = {{"the", 1, 1.3}, {"um", 1.4, 1.7}, {"plan", 3, 3.5}},
          .pauses = PauseFigures{7.5, 0.245, 1, 0.5, 0.5},
          .words = WordFigures{20, 2, 160, 39.3, 10},
          .earVoice = EarVoiceSpan{{0.8, std::nullopt}, 0.8, 0.8, 0.5},
          .voice = VoiceFigures{182.5, 7.25, 2.5, false, -23.5, 4.75},
          .gaze = GazeFigures{{{"stage", 0.625}, {"notes", 0.25}, {"elsewhere", 0.125}}},
          .voiceLane = {{0, -80}, {182.5, -21.5}},
          .gazeLane = {{0, 3.5, "stage"}, {3.5, 4.25, "notes"}},
          .missing = {missing::noWords}};
}

TEST_F(ReportFiles, WrittenAndReadBackTheSame) {
  ASSERT_EQ(saveReport(folder, full("20260301T100000Z")), std::nullopt);
  EXPECT_EQ(loadReport(folder, "20260301T100000Z"), full("20260301T100000Z"));
  // Leaves the optional figures unset, which must come back absent and not as zeros.
  Report bare;
  bare.id = "20260301T100001Z";
  bare.kind = PracticeKind::SpeakingVR;
  bare.missing = {missing::noSpeech};
  ASSERT_EQ(saveReport(folder, bare), std::nullopt);
  EXPECT_EQ(loadReport(folder, bare.id), bare) << "absent figures stay absent";
  EXPECT_FALSE(std::filesystem::exists(folder / reportsFolderName / (bare.id + ".json.tmp")));
}

// A report from before voice and gaze figures reads with them absent, and a gaze share that
// names no region is dropped rather than shown as a nameless bar.
TEST_F(ReportFiles, VoiceAndGazeAreOptional) {
  Report monotone = full("20260301T100000Z");
  monotone.voice->monotone = true;
  // Gaze that is present but holds no shares must not come back as absent.
  monotone.gaze = GazeFigures{};
  ASSERT_EQ(saveReport(folder, monotone), std::nullopt);
  EXPECT_EQ(loadReport(folder, monotone.id), monotone);

  writeRaw("20260302T100000Z.json",
           R"({"version": 1, "id": "20260302T100000Z", "kind": "speaking-vr", "length": 20})");
  auto older = loadReport(folder, "20260302T100000Z");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->voice, std::nullopt);
  EXPECT_EQ(older->gaze, std::nullopt);

  // The first share lacks a region and the second has text for its number, so only the audience
  // one is kept. The voice object is there, if odd, so it loads as default figures and not as
  // absent.
  writeRaw("20260303T100000Z.json",
           R"({"version": 1, "id": "20260303T100000Z", "kind": "speaking-vr",)"
           R"( "voice": {"monotone": "yes"},)"
           R"( "gaze": {"shares": [{"share": 0.5}, {"region": "down", "share": "x"},)"
           R"( {"region": "audience", "share": 0.5}]}})");
  auto odd = loadReport(folder, "20260303T100000Z");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->voice, VoiceFigures{}) << "a flag that is not true is false";
  EXPECT_EQ(odd->gaze, (GazeFigures{{{"audience", 0.5}}}));

  Report fine = full("20260304T100000Z");
  fine.voiceLane = {{182.4567, -21.04}};
  ASSERT_EQ(saveReport(folder, fine), std::nullopt);
  EXPECT_EQ(loadReport(folder, fine.id)->voiceLane, (std::vector<VoicePoint>{{182.5, -21}}))
      << "kept to a tenth";
}

TEST_F(ReportFiles, ListedNewestFirstSkippingWhatIsNotAReport) {
  // Saved out of date order, so the listing cannot pass by keeping the order of writing.
  for (const char* id : {"20260301T100000Z", "20260302T090000Z", "20260228T235959Z"})
    ASSERT_EQ(saveReport(folder, full(id)), std::nullopt);
  std::string good = toJson(full("20260303T000000Z"));
  writeRaw("20260303T000000Z.json", good.substr(0, good.size() / 2));  // cut short
  writeRaw("20260304T000000Z.json",
           R"({"version": 99, "id": "20260304T000000Z", "kind": "non-vr"})");
  // The name says 5 March and the id inside 1 January; the two must agree. The rejected reports
  // have later names than the good ones, so one let through would head the list.
  writeRaw("20260305T000000Z.json", toJson(full("20260101T000000Z")));  // not its own name
  writeRaw("notes.txt", "hello");
  std::vector<std::string> ids;
  for (const Report& r : listReports(folder, "u9")) ids.push_back(r.id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"20260302T090000Z", "20260301T100000Z", "20260228T235959Z"}));
  EXPECT_TRUE(listReports(folder / "none", "u9").empty());
}

// Two accounts on one phone: each lists its own reports only. Reports from before owners were
// kept go to the first user who lists reports, once, and to nobody after.
TEST_F(ReportFiles, OnlyTheirOwnerListsReports) {
  auto ids = [&](const std::string& owner) {
    std::vector<std::string> out;
    for (const Report& r : listReports(folder, owner)) out.push_back(r.id);
    return out;
  };
  Report other = full("20260302T100000Z");
  other.owner = "u7";
  for (const Report& r : {full("20260301T100000Z"), other})
    ASSERT_EQ(saveReport(folder, r), std::nullopt);
  std::string before = toJson(full("20260228T100000Z"));
  // The quoted text is 14 characters long; the 15th removed is the separator after it. This relies
  // on the exact spacing toJson writes: if the text is not found, replace throws.
  before.replace(before.find(R"("owner": "u9",)"), 15, "");
  writeRaw("20260228T100000Z.json", before);
  ASSERT_EQ(loadReport(folder, "20260228T100000Z")->owner, "") << "a report from before owners";

  EXPECT_EQ(ids("u9"), std::vector<std::string>{"20260301T100000Z"});
  EXPECT_EQ(ids("u7"), std::vector<std::string>{"20260302T100000Z"});
  EXPECT_TRUE(ids("").empty()) << "signed out, nobody's";

  EXPECT_EQ(adoptOwnerlessReports(folder, ""), 0u);
  // Adopting gives the report an owner, which is why the next call, for u9, finds none left to
  // take.
  EXPECT_EQ(adoptOwnerlessReports(folder, "u7"), 1u);
  EXPECT_EQ(adoptOwnerlessReports(folder, "u9"), 0u);
  EXPECT_EQ(ids("u7"), (std::vector<std::string>{"20260302T100000Z", "20260228T100000Z"}));
  EXPECT_EQ(ids("u9"), std::vector<std::string>{"20260301T100000Z"});
}

TEST_F(ReportFiles, AnIdIsNeverAPath) {
  EXPECT_NE(saveReport(folder, full("../prefs")), std::nullopt);
  EXPECT_NE(saveReport(folder, full("")), std::nullopt);
  // Where "../prefs" would land if the id were simply joined to the reports folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json"));
  EXPECT_EQ(loadReport(folder, "../x"), std::nullopt);
}

TEST_F(ReportFiles, BadSpansInAFileAreDropped) {
  // One good span, then one that ends before it starts, one with text for a time and one with a
  // single number. The stray "lags" must not stop the rest from loading.
  writeRaw("20260301T100000Z.json", R"({"version": 1, "id": "20260301T100000Z", "kind": "non-vr",)"
                                    R"( "speech": [[1, 2], [5, 3], ["a", 4], [6]], "lags": 3})");
  auto r = loadReport(folder, "20260301T100000Z");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->speech, (std::vector<Span>{{1, 2}}));
}

TEST_F(ReportFiles, SourceSpeechBesideTheRecording) {
  EXPECT_EQ(loadSourceSpeech(folder), std::nullopt);
  ASSERT_EQ(saveSourceSpeech(folder, {{0, 1.5}, {2, 4}}, 0.35), std::nullopt);
  auto back = loadSourceSpeech(folder);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->speech, (std::vector<Span>{{0, 1.5}, {2, 4}}));
  EXPECT_DOUBLE_EQ(back->offset, 0.35);

  AudioClip track{"voice", 1, 16000, std::vector<float>(16000 * 3, 0.0f)};
  // Fills the second from 1 s to 2 s with a square wave that flips every 20 samples, 400 Hz at
  // this rate. Both edges fall on whole 10 ms frames, so the span can be compared exactly.
  for (std::size_t i = 16000; i < 32000; ++i) track.samples[i] = (i / 20) % 2 ? 0.3f : -0.3f;
  // Replaces the speech saved above with what is detected in the track. The offset of 0.5 is
  // stored beside the span and not added to it, so the start stays 1 and does not become 1.5.
  ASSERT_EQ(keepSourceSpeech(folder, track, 0.5), std::nullopt);
  back = loadSourceSpeech(folder);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->speech, (std::vector<Span>{{1, 2}})) << "the track's own clock, kept apart";
  EXPECT_DOUBLE_EQ(back->offset, 0.5);
}

}  // namespace
}  // namespace rehearse::report::test
