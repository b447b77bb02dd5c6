// The practice record that a "create" message asks for, its slides written to the data folder,
// the settings left for the VR scene, and the page's return once the VR scene has been left.
#include <filesystem>

#include "audio/recording_file.h"
#include "audio/wav_to_mp3.h"
#include "core/prefs_store.h"
#include "speaking_fixture.h"
#include "full_disk.h"
#include "test_images.h"

namespace rehearse::test {
namespace {

// The request that create() below leads to, for record 7.
const std::string recordUrl =
    serviceUrl("api/get_speak_vr_practice_record.php?recordid=7" + identitySuffix);
const std::string slidesBase = "https://media.test/slides/";
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");

// pages and esttime go into the JSON as they are, so the caller decides their type: "\"5\"" gives
// a string, "7.5" a number and "\"three\"" a page count that is no number. path and extension are
// always quoted here.
std::string record(const std::string& pages, const std::string& extension = "jpg",
                   const std::string& path = "talk7/page", const std::string& esttime = "\"5\"") {
  return R"({"resourcesBaseURL":")" + slidesBase + R"(","galleries":[{"ID":70,"numberOfPages":)" +
         pages + R"(,"path":")" + path + R"(","extension":")" + extension +
         R"(","scene":"business","esttime":)" + esttime + "}]}";
}

// Slides count from 0, and the address is the base, the record's path, the index and the
// extension: slide 2 is talk7/page2.jpg.
std::string slideUrl(int i) { return slidesBase + "talk7/page" + std::to_string(i) + ".jpg"; }

// Each test starts on the open VR practice page with no practice created yet.
class PracticeRecord : public SpeakingTest {
 protected:
  void SetUp() override {
    SpeakingTest::SetUp();
    scriptDocuments();
    openVRPractice();
  }
  // A failed ASSERT in a helper only leaves the helper, so the test goes on and fails at its later
  // checks.
  void create() { ASSERT_TRUE(view().sendCommand("practice://create?recordid=7")); }
  // The local name uses only the index and the extension. The record's path does not appear in it,
  // so the slides of two practices share the same files.
  std::filesystem::path slide(int i, const std::string& extension = "jpg") {
    return h.dataDir() / ("slide" + std::to_string(i) + "." + extension);
  }
  // Empty also when the message is hidden, so comparing with "" checks that the user sees no
  // message.
  std::string message() {
    return h.isOpen(at::psPreVRMessage) ? h.component<Text>(at::psPreVRMessage).text : "";
  }
  // A new store over the same folder reads what was really saved, where services.prefs could hold
  // values that never reached the disk.
  PrefsStore onDisk() { return PrefsStore(h.dataDir()); }
};

TEST_F(PracticeRecord, ThreePagesAreFetchedAtOnceWrittenAsSlidesAndTheLastToLandHidesTheLoading) {
  h.http().reply(recordUrl, SimReply::ok(record("3")));
  // The delays make the slides land in the order 1, 2, 0, so the loading panel cannot simply
  // follow the last index.
  h.http().reply(slideUrl(0), SimReply::bytes(sampleJpeg(), 0.6));
  h.http().reply(slideUrl(1), SimReply::bytes(sampleJpeg(), 0.2));
  h.http().reply(slideUrl(2), SimReply::bytes(sampleJpeg(), 0.4));
  create();
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.05);
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    auto sent = h.http().requestsTo(slideUrl(i));
    ASSERT_EQ(sent.size(), 1u) << i;
    times.push_back(sent[0].time);
  }
  EXPECT_EQ(times[0], times[1]);
  EXPECT_EQ(times[1], times[2]);
  EXPECT_TRUE(h.logged("URL " + slideUrl(2)));

  // Now 0.05 + 0.45 = 0.5 s in: the slides due after 0.2 s and 0.4 s have landed, and the one due
  // after 0.6 s has not.
  h.advance(0.45);
  EXPECT_TRUE(std::filesystem::exists(slide(1)));
  EXPECT_TRUE(std::filesystem::exists(slide(2)));
  EXPECT_FALSE(std::filesystem::exists(slide(0)));
  EXPECT_TRUE(h.isOpen(at::loading)) << "slide 0 is still on its way";
  h.advance(0.2);
  // The file must match the download byte for byte.
  EXPECT_EQ(readWholeFile(slide(0)), std::optional(sampleJpeg()));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_EQ(events().noOfFilesDownloaded, 3);
  EXPECT_EQ(message(), "");

  PrefsStore saved = onDisk();
  EXPECT_EQ(saved.getInt(prefs::noOfSlides), 3);
  EXPECT_EQ(saved.getString(prefs::PSVRScene), "business");
  EXPECT_EQ(saved.getInt(prefs::recordLength), 5);
  EXPECT_EQ(saved.getInt(prefs::PSVRID), 70);
  EXPECT_TRUE(h.logContains("VRP"));
}

TEST_F(PracticeRecord, TwentySlidesAllStartInOneFrame) {
  h.http().reply(recordUrl, SimReply::ok(record("20")));
  h.http().replyPrefix(slidesBase, SimReply::bytes(sampleJpeg(), 0.5));
  create();
  // Well before the 0.5 s replies, so all 20 requests must still be open at once, with none held
  // back in a queue.
  h.advance(0.1);
  // A set keeps equal times once, so a size of 1 means that all were sent in the same frame.
  std::set<double> times;
  for (int i = 0; i < 20; ++i) {
    auto sent = h.http().requestsTo(slideUrl(i));
    ASSERT_EQ(sent.size(), 1u) << i;
    times.insert(sent[0].time);
  }
  EXPECT_EQ(times.size(), 1u);
  EXPECT_EQ(h.http().pending(), 20u);
  h.advance(0.6);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(std::filesystem::exists(slide(19)));
}

TEST_F(PracticeRecord, ARecordThatCannotBeUsedWritesNothingAndSaysSo) {
  struct Case {
    std::string what;
    SimReply reply;
  };
  // The HTTP error carries a perfectly good record, so the status alone must be enough to refuse
  // it. The extensions with ".." or a slash would otherwise become part of a file name.
  const Case cases[] = {
      {"HTTP error", SimReply::withStatus(500, record("3"))},
      {"no reply", SimReply::connectionFailure("no route")},
      {"no galleries", SimReply::ok(R"({"resourcesBaseURL":"x"})")},
      {"pages not a number", SimReply::ok(record("\"three\""))},
      {"no pages", SimReply::ok(record("0"))},
      {"too many pages", SimReply::ok(record("100000000"))},
      {"extension leaving the folder", SimReply::ok(record("3", "../x"))},
      {"extension with a path", SimReply::ok(record("3", "jpg/../../prefs"))},
      {"empty extension", SimReply::ok(record("3", ""))},
      {"no record id", SimReply::ok(R"({"resourcesBaseURL":"x","galleries":[{"numberOfPages":1,)"
                                    R"("path":"p","extension":"jpg","esttime":"5"}]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 9 stands for an earlier practice and is saved, so the check on disk below can tell that
    // a refused record did not overwrite it.
    services.prefs.setInt(prefs::noOfSlides, 9);
    services.prefs.save();
    h.http().clearRequests();
    h.http().replyOnce(recordUrl, c.reply);
    create();
    settle();
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_EQ(message(),
              "The practice could not be prepared. Check your connection and create it again.");
    EXPECT_EQ(onDisk().getInt(prefs::noOfSlides), 9) << "the previous practice's keys stay";
    // The requests were cleared above, so the one left is the request for the record itself.
    EXPECT_EQ(h.http().requests().size(), 1u) << "no slide is fetched";
    h.tap(at::psClosePreVR);
    settle();
    EXPECT_FALSE(h.isOpen(at::psPreVR)) << "the user can leave";
  }
  EXPECT_TRUE(h.logContains("extension that cannot name a slide file"));
  // Looked at once after all the cases: none of them may have left a slide in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(h.dataDir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("slide")) << entry.path();
}

TEST_F(PracticeRecord, SlidesThatDidNotComeAreCountedAndTheLoadingStillEnds) {
  struct Case {
    std::string what;
    SimReply slide1;
    // Whether a file is left even though the slide counts as failed. A body that arrived is
    // written whatever it holds, while a lost connection leaves nothing to write.
    bool written;
  };
  const Case cases[] = {
      {"no reply", SimReply::connectionFailure("reset"), false},
      {"HTTP error", SimReply::withStatus(404, "<html>gone</html>"), true},
      {"not a picture", SimReply::ok("<html>a page</html>"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The HTTP error case leaves a slide1.jpg behind, which must not pass for the file of the next
    // case.
    std::filesystem::remove(slide(1));
    h.http().reply(recordUrl, SimReply::ok(record("3")));
    h.http().reply(slideUrl(0), SimReply::bytes(sampleJpeg()));
    h.http().reply(slideUrl(1), c.slide1);
    // PNG bytes under a .jpg name still count as downloaded: the content has to be a picture, not
    // one that fits the extension.
    h.http().reply(slideUrl(2), SimReply::bytes(samplePng()));
    create();
    settle();
    EXPECT_FALSE(h.isOpen(at::loading));
    // Slides 0 and 2. The count starts again with each practice, or it would grow from case to
    // case.
    EXPECT_EQ(events().noOfFilesDownloaded, 2);
    EXPECT_EQ(message(),
              "1 of 3 slides could not be downloaded. Check your connection and create the practice "
              "again.");
    EXPECT_EQ(std::filesystem::exists(slide(1)), c.written) << "the service's body is kept";
    EXPECT_FALSE(std::filesystem::exists(h.dataDir() / "slide1.jpg.tmp"));
    h.tap(at::psClosePreVR);
    settle();
  }
}

// No slide is left half written, the earlier practice's are gone rather than taken for this
// one's, and the log says which file could not be written and why.
TEST_F(PracticeRecord, OnAFullDiskTheEarlierSlidesStayAndTheErrorSaysWhy) {
  // The old slides hold PNG bytes and the new ones would be JPEG, under the same file names.
  const Bytes earlier = samplePng();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(writeFileReplacing(slide(i), earlier, nullptr));
  h.http().reply(recordUrl, SimReply::ok(record("2")));
  for (int i = 0; i < 2; ++i) h.http().reply(slideUrl(i), SimReply::bytes(sampleJpeg()));
  {
    // Writes fail for as long as this object lives, so the block takes in the whole download and
    // ends before the results are read.
    FullDisk full;
    create();
    settle();
  }
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_EQ(events().noOfFilesDownloaded, 0);
  EXPECT_EQ(message(),
            "2 of 2 slides could not be downloaded. Check your connection and create the practice "
            "again.");
  for (int i = 0; i < 2; ++i) {
    // The old slide has to go even though the new one failed, or the VR scene would show a picture
    // from another talk.
    EXPECT_FALSE(std::filesystem::exists(slide(i))) << i;
    EXPECT_FALSE(std::filesystem::exists(slide(i, "png"))) << i;
    const std::string name = "slide" + std::to_string(i) + ".jpg";
    // The path in the error ends in .tmp because a slide is first written beside its final name,
    // which keeps a half-written file from ever carrying that name.
    EXPECT_TRUE(h.logContains("The slide " + name + " could not be written: cannot write " +
                              slide(i).string() + ".tmp: File too large"))
        << i;
  }
  for (auto& entry : std::filesystem::directory_iterator(h.dataDir()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(PracticeRecord, APracticeCreatedAgainDropsWhatTheEarlierOneStillBrings) {
  const std::string otherRecordUrl =
      serviceUrl("api/get_speak_vr_practice_record.php?recordid=8" + identitySuffix);
  h.http().reply(recordUrl, SimReply::ok(record("2")));
  h.http().reply(otherRecordUrl, SimReply::ok(record("2", "jpg", "talk8/page")));
  // The old practice's slides are slow PNGs and the new one's quick JPEGs, so the bytes on disk
  // tell whose slide was kept.
  h.http().reply(slideUrl(0), SimReply::bytes(samplePng(), 1.0));
  h.http().reply(slideUrl(1), SimReply::bytes(samplePng(), 1.0));
  h.http().replyPrefix(slidesBase + "talk8/", SimReply::bytes(sampleJpeg(), 0.2));
  create();
  h.advance(0.1);
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=8"));
  // The new slides land about 0.3 s after the first create and the old ones after about 1 s. If
  // the late ones were not dropped, they would overwrite the new files and push the count past 2.
  h.advance(2);
  EXPECT_EQ(readWholeFile(slide(0)), std::optional(sampleJpeg())) << "the new practice's slide";
  EXPECT_EQ(readWholeFile(slide(1)), std::optional(sampleJpeg()));
  EXPECT_EQ(events().noOfFilesDownloaded, 2);
  EXPECT_FALSE(h.isOpen(at::loading));
}

// Minutes, whole or not, from 1 to 60, in a string or as a number; anything else is refused
// like any record the room could not use.
TEST_F(PracticeRecord, EsttimeIsOneToSixtyMinutesRoundedToWholeSeconds) {
  struct Case {
    std::string esttime;
    int seconds;  // 0: refused
  };
  // The limits apply before rounding: 0.999 minutes would round to 60 s but is refused. 7.5 gives
  // 450 s, and 2.004 gives 120.24, rounded to 120. A string has to be a number from its first
  // character, so " 5" is refused too.
  const Case cases[] = {{"\"0\"", 0},    {"\"1\"", 60},   {"\"7.5\"", 450}, {"7.5", 450},
                        {"\"0.999\"", 0}, {"\"2.004\"", 120}, {"\"60\"", 3600}, {"\"61\"", 0},
                        {"\"1e9\"", 0},   {"1e9", 0},      {"\"x\"", 0},     {"\"-5\"", 0},
                        {"\"nan\"", 0},   {"\"\"", 0},     {"\" 5\"", 0}};
  h.http().replyPrefix(slidesBase, SimReply::bytes(sampleJpeg()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.esttime);
    // No accepted case gives 1 second, so a 1 found afterwards shows that the refused record wrote
    // nothing.
    services.prefs.setInt(prefs::recordSeconds, 1);
    h.http().replyOnce(recordUrl, SimReply::ok(record("1", "jpg", "talk7/page", c.esttime)));
    create();
    settle();
    if (c.seconds > 0) {
      EXPECT_EQ(onDisk().getInt(prefs::recordSeconds), c.seconds);
      // recordLength holds whole minutes and drops the rest: 450 s gives 7, while recordSeconds
      // keeps the exact length.
      EXPECT_EQ(onDisk().getInt(prefs::recordLength), c.seconds / 60);
      EXPECT_EQ(message(), "");
      EXPECT_TRUE(h.component<Button>(at::psStartVR).interactable);
    } else {
      EXPECT_EQ(onDisk().getInt(prefs::recordSeconds), 1) << "nothing is written";
      EXPECT_EQ(message(),
                "The practice could not be prepared. Check your connection and create it again.");
      EXPECT_FALSE(h.component<Button>(at::psStartVR).interactable);
    }
    h.tap(at::psClosePreVR);
    settle();
  }
  EXPECT_TRUE(h.logContains("plans a talk (esttime \"61\") not of 1 to 60 minutes"));
}

// Until a usable record is in, the room cannot be entered, and nothing saved in it could be
// filed under the record before.
TEST_F(PracticeRecord, AnUnusableRecordGreysTheStartAndLeavesNoRecordToUploadUnder) {
  h.http().replyPrefix(slidesBase, SimReply::bytes(sampleJpeg()));
  // The good record comes first, so that there is an id 70 which the refused one has to clear.
  h.http().replyOnce(recordUrl, SimReply::ok(record("1")));
  create();
  settle();
  EXPECT_TRUE(h.component<Button>(at::psStartVR).interactable);
  EXPECT_FALSE(h.isOpen(at::psStartVRGreyed));
  EXPECT_EQ(onDisk().getInt(prefs::PSVRID), 70);
  h.tap(at::psClosePreVR);
  settle();

  h.http().replyOnce(recordUrl, SimReply::withStatus(500, "busy"));
  create();
  settle();
  EXPECT_FALSE(h.component<Button>(at::psStartVR).interactable);
  EXPECT_TRUE(h.isOpen(at::psStartVRGreyed));
  // Only the id is cleared. The slide count of the earlier practice stays on disk after a refusal,
  // but an upload needs the id.
  EXPECT_EQ(onDisk().getInt(prefs::PSVRID), 0);
  // The phone is already held sideways, so its position cannot be the reason why the tap does
  // nothing.
  h.device().orientation = DeviceOrientation::LandscapeLeft;
  h.tap(at::psStartVR);
  settle();
  EXPECT_EQ(h.runtime().scene("PSVRScene"), nullptr) << "the start refuses the tap";

  // Even a save left behind (a room entered some other way) is not sent under record 70.
  AudioClip clip{"tone", 1, 44100, std::vector<float>(44100, 0.1f)};
  auto bytes = WavToMp3::ConvertWavToMp3(clip, 64);
  // A real recording is in place, so a missing file cannot be the reason why nothing is sent.
  ASSERT_TRUE(bytes && writeFileReplacing(h.dataDir() / "presentation0.mp3", *bytes, nullptr));
  h.http().reply(speakingUploadUrl, SimReply::ok(R"({"status":"ok"})"));
  services.prefs.setString(prefs::PSVRExitAction, "SAVE");
  services.prefs.setString(prefs::PSVRQuitAction, "QUIT");
  h.advance(3);
  EXPECT_TRUE(h.http().requestsTo(speakingUploadUrl).empty());
  // The save is dropped and not left waiting, so it cannot be sent later under the next record's
  // id.
  EXPECT_EQ(onDisk().getString(prefs::PSVRExitAction), "");
}

TEST_F(PracticeRecord, TheRecordIdFromThePageStaysOneQueryValue) {
  view().setCurrentUrl(siteUrl("speaking/vr_landing.php"));
  // %26 and %3D are an encoded "&" and "=". If the id were decoded and put into the address like
  // that, it would add a second userid to the request, so it has to go out encoded.
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=7%26userid%3D1"));
  h.frame();
  auto sent = h.http().requests().back().request.url;
  EXPECT_EQ(sent, serviceUrl("api/get_speak_vr_practice_record.php?recordid=7%26userid%3D1" +
                             identitySuffix));
}

// ---- back from the VR scene ----------------------------------------------------------------

class BackFromVR : public PracticeRecord {
 protected:
  void SetUp() override {
    PracticeRecord::SetUp();
    // The id that a created practice leaves behind. Without one, a save would not be uploaded.
    services.prefs.setInt(prefs::PSVRID, 70);
    services.prefs.save();
    h.speech().resultAt(0.5, "my talk");
    // The reply takes a second, which leaves time to check the page while the upload is still
    // under way.
    h.http().reply(speakingUploadUrl, SimReply::ok(R"({"status":"ok"})", 1.0));
    mp3 = h.dataDir() / "presentation0.mp3";
  }
  // A recording as the VR scene saves one: a second of a quiet tone at 64 kbps.
  void writeRecording() {
    AudioClip clip{"tone", 1, 44100, std::vector<float>(44100, 0.1f)};
    auto bytes = WavToMp3::ConvertWavToMp3(clip, 64);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(writeFileReplacing(mp3, *bytes, nullptr));
  }
  // The exit action is written before the quit action, since the quit is what sets off the return
  // and the exit has to be readable by then. An empty exit leaves its key alone, as when the scene
  // is left without choosing. One frame is enough for the page to react.
  void leaveVR(const std::string& exit) {
    if (!exit.empty()) services.prefs.setString(prefs::PSVRExitAction, exit);
    services.prefs.setString(prefs::PSVRQuitAction, "QUIT");
    h.frame();
  }
  std::filesystem::path mp3;
};

TEST_F(BackFromVR, EachExitRouteShowsThePageAgainAndOnlyASaveUploads) {
  struct Case {
    std::string exit;
    // How many times the page is shown: once for the quit, and once more when an exit action is
    // handled as well.
    int shows;
  };
  const Case cases[] = {{"", 1}, {"EXIT", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit);
    std::size_t before = view().transitions.size();
    leaveVR(c.exit);
    ASSERT_EQ(view().transitions.size(), before + c.shows);
    EXPECT_TRUE(lastTransitionIs(view(), true, Fade::Yes));
    EXPECT_EQ(services.prefs.getString(prefs::PSVRExitAction), "");
    EXPECT_EQ(onDisk().getString(prefs::PSVRQuitAction), "");
    // Far longer than the 0.5 s after which a save is handed over, so an upload that should not
    // happen would have been sent by now.
    h.advance(3);
    EXPECT_TRUE(h.http().requestsTo(speakingUploadUrl).empty());
    EXPECT_EQ(view().opacity, 1);
  }
}

TEST_F(BackFromVR, ASaveLeavesThePageDimmedAndLockedUntilTheUploadReply) {
  writeRecording();
  std::size_t before = view().transitions.size();
  int reloads = view().reloads;
  leaveVR("SAVE");
  EXPECT_EQ(view().transitions.size(), before + 2) << "shown by the quit and by the save";
  // The action changes on disk straight away, so the same SAVE is not picked up again on the next
  // frame while the upload is still to come.
  EXPECT_EQ(onDisk().getString(prefs::PSVRExitAction), "PENDINGSAVE");
  EXPECT_EQ(view().opacity, 0.5f);
  EXPECT_FALSE(view().userInteraction);
  // 0.4 s here and 0.2 s more below lie on either side of the 0.5 s delay.
  h.advance(0.4);
  EXPECT_FALSE(h.isOpen(at::loading)) << "handed over after 0.5 s";
  h.advance(0.2);
  EXPECT_TRUE(h.isOpen(at::loading));

  // The upload waits for the speech result, so its exact frame is not fixed. The limit of 600
  // frames makes a missing upload fail the check below instead of looping forever.
  for (int i = 0; i < 600 && h.http().requestsTo(speakingUploadUrl).empty(); ++i) h.frame();
  auto uploads = h.http().requestsTo(speakingUploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  // The comparison covers the order of the fields as well as their names.
  EXPECT_EQ(uploads[0].fieldNames(),
            (std::vector<std::string>{"deviceid", "token", "recordid", "audiotext", "userid",
                                      "uploadid"}));
  EXPECT_EQ(uploads[0].field("recordid"), "70");
  // The recognised text goes out with a line break after it.
  EXPECT_EQ(uploads[0].field("audiotext"), "my talk\n");
  EXPECT_EQ(view().opacity, 0.5f) << "until the reply";
  EXPECT_FALSE(view().userInteraction);
  // Just past the reply's 1.0 s delay. Only the reply unlocks the page, and it is then reloaded
  // once, measured against the count taken before leaving the scene.
  h.advance(1.1);
  EXPECT_EQ(view().opacity, 1);
  EXPECT_TRUE(view().userInteraction);
  EXPECT_EQ(view().reloads, reloads + 1);
  EXPECT_EQ(services.prefs.getString(prefs::PSVRExitAction), "");
}

}  // namespace
}  // namespace rehearse::test
