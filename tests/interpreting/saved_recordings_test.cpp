// The saved-recordings list: the check that enables the icon, the cells laid out from the
// reference rectangle, playing through the one shared audio source, delete after a
// confirmation, sharing to the forum and the voice-analysis page.
#include "interpreting/saved_recording_cell_events.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

const std::string checkUrl = serviceUrl("api/get_saved_record.php");
const std::string deleteUrl = serviceUrl("api/delete_saved_record.php");
const std::string forumShareUrl = serviceUrl("api/interpreting_share_to_forum.php");

std::string audioUrl(int i) { return "https://files.test/rec" + std::to_string(i) + ".mp3"; }

std::string listReply(int count) {
  // count must not exceed 9, because its digit is put after a fixed 0 in the date: record 3 is
  // id3, saved 2026-03-03 10:00. A count of 0 gives an empty data array.
  std::string data;
  for (int i = 1; i <= count; ++i)
    data += std::string(i > 1 ? "," : "") + R"({"id":"id)" + std::to_string(i) +
            R"(","savedtime":"2026-03-0)" + std::to_string(i) + R"( 10:00","audio":")" +
            audioUrl(i) + R"("})";
  return R"({"status_message":"ok","data":[)" + data + "]}";
}

class SavedRecordings : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    // This reply has no data array and serves the addresses a test does not script itself, such as
    // the delete and the forum share.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    openModule(2);
  }
  void openPracticeWith(int recordings) {
    // Opening the practice panel sends the check, so its reply must be in place before the tap.
    h.http().reply(checkUrl, SimReply::ok(listReply(recordings)));
    tapAndWait(at::bottomMenu(4));
  }
  // The list opened from the icon, with the reference rectangle of the layout rules.
  void openListOf(int recordings) {
    openPracticeWith(recordings);
    // The rectangle is set while the list is still closed, since the cells take their place from
    // it as the list opens. With these figures the first three cells start at -100, -250 and -400.
    auto& ref = h.component<RectTransform>(at::cellRect);
    ref.anchoredPosition = {0, -100};
    ref.sizeDelta = {1100, 150};
    tapAndWait(at::icon("btnSavedRecording"));
  }
  Object& cell(std::size_t i) { return *events().cells.at(i); }
  savedRecordingCellEvents& cellEvents(std::size_t i) {
    return *cell(i).getComponent<savedRecordingCellEvents>();
  }
  // Cells have controls of the same names, so the button is looked up inside the given cell and
  // clicked directly.
  void tapIn(std::size_t i, const std::string& control) {
    cell(i).find(control)->getComponent<Button>()->click();
  }
  bool stopShown(std::size_t i) { return cell(i).find("btnStop")->activeInHierarchy(); }
  AudioSource& source() { return h.component<AudioSource>("EventSystem"); }
};

TEST_F(SavedRecordings, TheCheckAsksForTheCurrentChoiceAndEnablesTheIconOnlyForARecording) {
  struct Case {
    std::string what;
    SimReply reply;
    bool enabled;
  };
  // The refused reply carries a record on purpose: an array that is not empty counts only when
  // status_message is ok.
  const Case cases[] = {
      {"one recording", SimReply::ok(listReply(1)), true},
      {"none", SimReply::ok(listReply(0)), false},
      {"refused", SimReply::ok(R"({"status_message":"token expired","data":[{"id":"1"}]})"), false},
      {"no reply", SimReply::connectionFailure("connection refused"), false},
  };
  for (const Case& c : cases) {
    h.http().reply(checkUrl, c.reply);
    // Each round calls goPractice anew, and the cleared request log makes the count of one below
    // mean one check per opening.
    h.http().clearRequests();
    events().goPractice();
    h.advance(0.7);
    EXPECT_EQ(buttonEnabled(at::icon("btnSavedRecording")), c.enabled) << c.what;
    EXPECT_EQ(picture(at::icon("btnSavedRecording")),
              c.enabled ? "EN/buttons/btn_savedrecord" : "EN/buttons/btn_savedrecord_disable")
        << c.what;
    EXPECT_FALSE(h.isOpen(at::savedList)) << c.what;
    EXPECT_FALSE(h.isOpen(at::loading)) << c.what;
    auto sent = h.http().requestsTo(checkUrl);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(sent[0].fieldNames(),
              (std::vector<std::string>{"deviceid", "token", "module", "ex", "userid"}));
    EXPECT_EQ(sent[0].field("module"), "2");
    EXPECT_EQ(sent[0].field("ex"), "ex1_elementary");
    EXPECT_EQ(sent[0].field("token"), "tok-1234");
  }
  EXPECT_TRUE(h.logContains("connection refused"));
}

TEST_F(SavedRecordings, AnEmptyListShowsTheMessage) {
  openPracticeWith(0);
  events().goSavedRecording();  // as an upload's check does
  EXPECT_TRUE(h.isOpen(at::savedList));
  EXPECT_FALSE(h.isOpen(at::practiceIcons));
  EXPECT_TRUE(h.isOpen(at::noRecording));
  EXPECT_EQ(h.component<Text>(at::noRecording).text, "There is no recording for this exercise");
  EXPECT_TRUE(events().cells.empty());
  EXPECT_FALSE(buttonEnabled(at::icon("btnSavedRecording")));
}

TEST_F(SavedRecordings, CellsGoDownFromTheReferenceRectangleAndTheContentReachesTheLast) {
  openListOf(3);
  ASSERT_EQ(events().cells.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto& rect = *cell(i).getComponent<RectTransform>();
    EXPECT_EQ(rect.anchoredPosition.y, -100 - 150.0f * i) << i;
    EXPECT_EQ(rect.sizeDelta, (Vec2{1100, 150})) << i;
    EXPECT_TRUE(cell(i).activeInHierarchy());
    EXPECT_EQ(cellEvents(i).ID, "id" + std::to_string(i + 1));
    EXPECT_EQ(cellEvents(i).voiceURL, audioUrl(int(i) + 1));
    // No audio file is scripted in this test, so the row has no length after the time. In Ex. 2.1
    // the 2 is the module and the 1 comes from ex1.
    EXPECT_EQ(cellEvents(i).dataTime->text, "2026-03-0" + std::to_string(i + 1) +
                                                " 10:00\nModule 2 · Ex. 2.1 · Elementary");
    EXPECT_EQ(cellEvents(i).BG->getComponent<Image>()->picture, "EN/savedRecordingCell");
    EXPECT_FALSE(stopShown(i));
  }
  // The last cell starts 400 below the top, that is 100 + 2 * 150, and is 150 high, so the content
  // has to reach 550.
  EXPECT_EQ(h.component<RectTransform>(at::practice +
                                       "/practiceScrollView/practiceScrollContentView")
                .sizeDelta.y,
            550);
  EXPECT_FALSE(h.isOpen(at::noRecording));

  tapAndWait(at::back);
  EXPECT_TRUE(events().cells.empty());
  // Counting the children shows that the cell objects have left the list, which an empty cells
  // vector alone would not prove.
  EXPECT_EQ(h.object(at::savedList).children().size(), 4u)
      << "title, message, rectangle, outbox row";
  EXPECT_EQ(h.component<RectTransform>(at::practice +
                                       "/practiceScrollView/practiceScrollContentView")
                .sizeDelta.y,
            events().originalContentHeight);
}

// A row says when (in the phone's zone), how long and which exercise; while its recording
// plays, a bar shows how far.
TEST_F(SavedRecordings, RowsShowLocalDateLengthAndExerciseAndProgressWhilePlaying) {
  // The offset is in seconds. The saved time is taken as UTC, so 10:00 becomes 18:00 in the row.
  h.device().utcOffset = [](std::int64_t) { return 8 * 3600; };
  // The length in a row comes from the audio file itself, which is fetched as the list opens, so
  // the files are scripted first. 75 seconds are written as 1:15.
  h.http().reply(audioUrl(1), SimReply::bytes(mp3Of(3)));
  h.http().reply(audioUrl(2), SimReply::bytes(mp3Of(75)));
  openListOf(2);
  h.advance(0.2);
  EXPECT_EQ(cellEvents(0).dataTime->text, "2026-03-01 18:00 · 0:03\nModule 2 · Ex. 2.1 · Elementary");
  EXPECT_EQ(cellEvents(1).dataTime->text, "2026-03-02 18:00 · 1:15\nModule 2 · Ex. 2.1 · Elementary");
  EXPECT_FALSE(cell(0).find("progress")->activeInHierarchy());

  tapIn(0, "btnPlay");
  h.advance(1.5, 15);
  ASSERT_TRUE(source().isPlaying());
  EXPECT_TRUE(cell(0).find("progress")->activeInHierarchy());
  EXPECT_FALSE(cell(1).find("progress")->activeInHierarchy());
  // After 1.5 of 3 seconds the fill should reach half of the bar; the tolerance of 0.15 allows for
  // about 0.45 seconds either way.
  EXPECT_NEAR(cellEvents(0).progressFill->anchorMax.x, 0.5, 0.15);
  h.advance(2.5, 25);
  EXPECT_FALSE(cell(0).find("progress")->activeInHierarchy()) << "ended";

  // Cleared before the list is reopened, so a request for rec1 after this would mean that the kept
  // copy was not used. The length has to come back without a second download.
  h.http().clearRequests();
  tapAndWait(at::back);
  openListOf(2);
  h.advance(0.2);
  EXPECT_TRUE(h.http().requestsTo(audioUrl(1)).empty()) << "a recording's file is read once";
  EXPECT_NE(cellEvents(0).dataTime->text.find("0:03"), std::string::npos);

  const auto kept = h.dataDir() / "saved-recordings" / "id2.mp3";
  ASSERT_TRUE(std::filesystem::exists(kept));
  // The list read after the delete holds id1 alone, which matches the deletion of cell 1, that is
  // id2.
  h.http().reply(checkUrl, SimReply::ok(listReply(1)));
  tapIn(1, "btnDelete");
  h.tap(at::removeOverlay + "/removeRecordingBG/btnConfirmRemove");
  h.advance(0.7);
  EXPECT_FALSE(std::filesystem::exists(kept)) << "the copy goes with its record";
  EXPECT_TRUE(std::filesystem::exists(h.dataDir() / "saved-recordings" / "id1.mp3"));
}

TEST_F(SavedRecordings, ARecordIdIsNeverAPath) {
  h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[{"id":"../../x",)"
                                        R"("savedtime":"2026-03-01 10:00","audio":")" +
                                        audioUrl(1) + R"("}]})"));
  // The file could be fetched, so the absence of a request below is due to the id. A record's copy
  // is named after its id, and ../../x would lead out of the folder; the row is still listed, only
  // without its length.
  h.http().reply(audioUrl(1), SimReply::bytes(mp3Of(1)));
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnSavedRecording"));
  h.advance(0.2);
  ASSERT_EQ(events().cells.size(), 1u);
  EXPECT_TRUE(h.http().requestsTo(audioUrl(1)).empty());
  EXPECT_EQ(cellEvents(0).dataTime->text, "2026-03-01 10:00\nModule 2 · Ex. 2.1 · Elementary");
}

TEST_F(SavedRecordings, PlayingASecondCellHidesTheFirstsStopAndReplacesTheClip) {
  openListOf(2);
  h.http().reply(audioUrl(1), SimReply::bytes(mp3Of(1)));
  h.http().reply(audioUrl(2), SimReply::bytes(mp3Of(2)));
  tapIn(0, "btnPlay");
  EXPECT_TRUE(stopShown(0));
  h.advance(0.1);
  ASSERT_TRUE(source().clip);
  auto first = source().clip;
  EXPECT_TRUE(source().isPlaying());

  tapIn(1, "btnPlay");
  EXPECT_FALSE(stopShown(0));
  EXPECT_TRUE(stopShown(1));
  h.advance(0.1);
  EXPECT_NE(source().clip, first) << "one source for every cell";
  EXPECT_NEAR(source().clip->length(), 2, 0.1);

  tapIn(1, "btnStop");
  EXPECT_FALSE(stopShown(1));
  EXPECT_FALSE(source().isPlaying());
}

TEST_F(SavedRecordings, TheStopControlStaysUntilTwentySecondsAfterPlay) {
  openListOf(1);
  h.http().reply(audioUrl(1), SimReply::bytes(mp3Of(1)));
  tapIn(0, "btnPlay");
  // The control follows the time since the tap and not the clip: 19.9 seconds leave it up though
  // the clip lasted one, and 0.2 more pass the limit of 20.
  h.advance(19.9);
  EXPECT_FALSE(source().isPlaying()) << "a one-second clip has long ended";
  EXPECT_TRUE(stopShown(0));
  h.advance(0.2);
  EXPECT_FALSE(stopShown(0));
  EXPECT_FALSE(cellEvents(0).playing);
}

TEST_F(SavedRecordings, AFailedDownloadIsLoggedAndItsStopControlWaitsTheSame) {
  openListOf(1);
  h.http().reply(audioUrl(1), SimReply::connectionFailure("host files.test not found"));
  tapIn(0, "btnPlay");
  h.advance(1);
  EXPECT_TRUE(h.logContains("host files.test not found"));
  EXPECT_TRUE(stopShown(0));
  // 1 + 19.1 seconds put this just past the 20 counted from the tap, though the clip never
  // arrived.
  h.advance(19.1);
  EXPECT_FALSE(stopShown(0));
}

TEST_F(SavedRecordings, DeleteAsksAndSendsTheIdItAskedAbout) {
  openListOf(3);
  tapIn(1, "btnDelete");
  EXPECT_TRUE(h.isOpen(at::removeOverlay));
  EXPECT_EQ(picture(at::removeOverlay + "/removeRecordingBG"), "EN/removeRecording");
  h.tap(at::removeOverlay + "/removeRecordingBG/btnCancelRemove");
  h.advance(0.1);
  EXPECT_FALSE(h.isOpen(at::removeOverlay));
  EXPECT_TRUE(h.http().requestsTo(deleteUrl).empty()) << "cancel sends nothing";

  tapIn(0, "btnDelete");
  // The id is fixed when the question is asked, so using cell 2 while the question is open must
  // not turn the delete from id1 to id3.
  tapIn(2, "btnPlay");  // another cell tapped in between
  // The new reply has one record fewer, so two cells at the end show that the list was rebuilt
  // from it.
  h.http().reply(checkUrl, SimReply::ok(listReply(2)));
  std::size_t checks = h.http().requestsTo(checkUrl).size();
  h.tap(at::removeOverlay + "/removeRecordingBG/btnConfirmRemove");
  EXPECT_FALSE(h.isOpen(at::removeOverlay));
  h.advance(0.7);
  auto sent = h.http().requestsTo(deleteUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("recordid"), "id1");
  EXPECT_EQ(sent[0].fieldNames(), (std::vector<std::string>{"deviceid", "token", "module", "ex",
                                                            "recordid", "userid"}));
  EXPECT_EQ(h.http().requestsTo(checkUrl).size(), checks + 1) << "the list is read again";
  EXPECT_EQ(events().cells.size(), 2u);
}

// The list read again after a delete answers late, when the user has chosen another exercise:
// its records are not the new exercise's, and deleting from the list must never pair the new
// exercise's tag with the old one's record id.
TEST_F(SavedRecordings, AReplyForAnExerciseLeftBehindIsDropped) {
  openListOf(2);
  const std::string ex2List =
      R"({"status_message":"ok","data":[{"id":"ex2-only","savedtime":"2026-03-09 10:00",)"
      R"("audio":"https://files.test/ex2.mp3"}]})";
  tapIn(0, "btnDelete");
  // replyOnce serves the first check after the delete and holds its answer for 2 seconds; the
  // check that btnEx2 causes gets the standing reply. The late list has three records, so it would
  // show as three cells if it were accepted.
  h.http().replyOnce(checkUrl, SimReply::ok(listReply(3), 2));  // ex1's, late
  h.http().reply(checkUrl, SimReply::ok(ex2List));
  h.tap(at::removeOverlay + "/removeRecordingBG/btnConfirmRemove");
  // Frames are stepped one at a time so that the delete is answered and the check for ex1 goes out
  // while its reply is still under way.
  h.frame();
  h.frame();
  ASSERT_EQ(h.http().requestsTo(checkUrl).back().field("ex"), "ex1_elementary");
  tapAndWait(at::icon("btnEx2"));
  ASSERT_EQ(h.http().requestsTo(checkUrl).back().field("ex"), "ex2_elementary");
  h.advance(3);  // ex1's reply arrives

  ASSERT_TRUE(h.isOpen(at::savedList));
  ASSERT_EQ(events().cells.size(), 1u);
  EXPECT_EQ(cellEvents(0).ID, "ex2-only");
  EXPECT_TRUE(h.logContains("came after the choice of exercise moved on"));
  // Counted first because the delete of ex1's record is already in the log.
  std::size_t deletes = h.http().requestsTo(deleteUrl).size();
  tapIn(0, "btnDelete");
  h.tap(at::removeOverlay + "/removeRecordingBG/btnConfirmRemove");
  h.frame();
  auto sent = h.http().requestsTo(deleteUrl);
  ASSERT_EQ(sent.size(), deletes + 1);
  EXPECT_EQ(sent.back().field("ex"), "ex2_elementary");
  EXPECT_EQ(sent.back().field("recordid"), "ex2-only");
}

TEST_F(SavedRecordings, ASharedRecordingOpensTheForumAndAFailedShareIsOnlyLogged) {
  openListOf(2);
  // Only the first share fails; the second falls back on the prefix reply with status ok.
  h.http().replyOnce(forumShareUrl, SimReply::connectionFailure("connection reset"));
  tapIn(1, "btnForum");
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.7);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.logContains("connection reset"));
  EXPECT_TRUE(h.isOpen(at::savedList));

  tapIn(1, "btnForum");
  h.advance(0.7);
  auto sent = h.http().requestsTo(forumShareUrl);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].field("recordid"), "id2");
  EXPECT_TRUE(h.isOpen(at::forum));
  EXPECT_EQ(lastLoad(), serviceUrl("interpreting/forum.php?module=2") + identitySuffix);
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu5");
}

TEST_F(SavedRecordings, VoiceAnalysisOpensTheRecordsPageOverTheScreen) {
  openListOf(2);
  tapIn(1, "btnVoiceAnalysis");
  EXPECT_EQ(lastLoad(), siteUrl("interpreting/voice_analysis.php?recordid=id2") + identitySuffix);
  EXPECT_EQ(view().frames.back(), rectOf("Canvas/fullscreenWebviewRefRect"));
  EXPECT_TRUE(h.isOpen(at::savedList)) << "no panel changes";

  // Called directly, since no cell here has such an id. The & and = are percent-encoded as %26 and
  // %3D, so the whole text stays the value of recordid.
  events().showVoiceAnalysis("7&userid=1");
  EXPECT_EQ(lastLoad(),
            siteUrl("interpreting/voice_analysis.php?recordid=7%26userid%3D1") + identitySuffix)
      << "an id from a reply cannot add to the query";
}

TEST_F(SavedRecordings, TheModulePlaysTheLegacyCopyOfTheLastRecording) {
  h.http().reply("http://legacy.test/upload/presentation0.mp3", SimReply::bytes(mp3Of(1)));
  // The argument is not used as an address: the one file scripted here is the legacy copy, and the
  // source plays after it is loaded.
  events().playAudioWithURL("ignored");
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.1);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(source().isPlaying());
}

}  // namespace
}  // namespace rehearse::test
