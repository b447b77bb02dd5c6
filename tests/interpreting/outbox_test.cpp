// Uploads that did not reach the service, on the real main scene: what is kept and what the
// user is told, that a later practice leaves it alone, the occasions that send it again with
// the current sign-in, and the row of waiting recordings above the saved-recordings list.
#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "core/outbox_sending.h"
#include "core/prefs_keys.h"
#include "interpreting_fixture.h"
#include "tests/core/full_disk.h"

namespace rehearse::test {
namespace {

namespace fs = std::filesystem;

// The two uploads go to different bases, serviceUrl and siteUrl, though both paths start with
// api/, so each base needs its own scripted replies. checkUrl serves twice: it is asked after an
// upload and again when the saved-recordings list is refreshed.
const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string checkUrl = serviceUrl("api/get_saved_record.php");
const std::string problem = "Canvas/uploadProblemMsg";
const std::string row = at::savedList + "/outboxRow";
const std::string rowText = row + "/outboxRowText";
const std::string sendAgain = row + "/btnSendAgain";
const std::string sendAgainText = sendAgain + "/outboxSendAgainText";
// Compared as a whole with the text on screen, so a change of wording in the app has to be made
// here as well.
const std::string keptMessage =
    "Not sent. The recording is kept on this phone and will be sent when the service can be "
    "reached.";
// One record gives the list one cell, whose position the row tests read to see whether the records
// moved down.
const std::string oneRecord =
    R"({"status_message":"ok","data":[{"id":"7","savedtime":"2026-03-01 10:00",)"
    R"("audio":"https://files.test/rec7.mp3"}]})";

// Each test starts signed in as u9 on device dev-1, in module 2 with the fourth bottom menu entry
// open. From there a test leaves a recording behind, lets simulated time run, and reads the result
// from the outbox folder, the requests made and the message on screen.
class OutboxFlows : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    // The prefix replies answer the api calls a test does not script itself. A reply set for a
    // full address, like the one for checkUrl below or uploadUrl in the tests, has to win over
    // them.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.http().replyPrefix(siteUrl("api/"), SimReply::ok("saved"));
    h.http().reply(checkUrl, SimReply::ok(oneRecord));
    openModule(2);
    tapAndWait(at::bottomMenu(4));
  }

  // Every practice writes this same file name, so a later recording replaces an earlier one. An
  // upload that failed therefore survives only as the outbox's own copy.
  fs::path recording() { return h.dataDir() / "presentation0.mp3"; }
  fs::path outbox() { return services.core.outbox().folder(); }
  // Looks the entries up at the moment of the call; a vector taken before a step does not follow
  // what the step sends or removes, so tests call it again.
  std::vector<OutboxEntry> kept() { return outboxEntries(outbox()); }
  PrefsStore& prefs() { return services.prefs; }

  // A VR practice left `mp3` behind; back in the main scene it is transcribed and uploaded.
  void uploadFromVR(const Bytes& mp3, SimReply reply) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the mark below makes the app read it.
    std::ofstream(recording(), std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
    h.http().reply(uploadUrl, std::move(reply));
    // Setting the mark is what starts the upload, so the file and the scripted reply must be in
    // place by now. The three seconds give the main scene time to notice the mark, upload and show
    // its message.
    prefs().setString(prefs::pendingUploadAudio, "YES");
    h.advance(3);
  }
  // The public speaking save does not use the pendingUploadAudio mark: it reads the exit action
  // and the record id from the prefs when PSVRSave is called. The 42 stored here comes back as the
  // form's recordid.
  void speakingSave(const Bytes& mp3, SimReply reply) {
    std::ofstream(recording(), std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
    h.http().reply(speakingUploadUrl, std::move(reply));
    prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
    prefs().setInt(prefs::PSVRID, 42);
    events().PSVRSave();
    h.advance(3);
  }
  // The next run of the app: the outbox has not been sent in it yet.
  void nextStart() {
    // The outbox object outlives restart() in the test process, so its once-per-run flag has to be
    // lowered by hand, or the new start would count as one that has already sent. The requests are
    // cleared so that later counts hold only those of the new run.
    services.core.outbox().sentAtStart = false;
    h.http().clearRequests();
    restart();
    settle();
  }
  // The stored parts but the upload's id, which is one of its own on each upload.
  static std::vector<FormField> partsBesideTheId(const OutboxEntry& entry) {
    // Works on a copy, checks that the last part is a 32-character uploadid, and drops it so the
    // rest can be compared exactly. The early return keeps back() off an empty vector; EXPECT is
    // used because ASSERT needs a function returning void.
    std::vector<FormField> parts = entry.form.fields;
    EXPECT_FALSE(parts.empty());
    if (parts.empty()) return parts;
    EXPECT_EQ(parts.back().name, "uploadid");
    EXPECT_EQ(parts.back().value.size(), 32u);
    parts.pop_back();
    return parts;
  }
  // A closed message reads as an empty string, so comparing with "" checks that nothing is shown,
  // and text left in a hidden object does not count.
  std::string messageShown() {
    return h.isOpen(problem) ? h.component<Text>(problem).text : std::string();
  }
};

// refusedStatus is the HTTP status kept with an entry the service refused; 0 means it was not
// refused and may be sent again without the user. It is not looked at when kept is false.
struct KeepCase {
  const char* name;
  SimReply reply;
  bool kept;
  int refusedStatus;
};

// gtest finds this by its name and prints the case's name in failures instead of the raw bytes of
// the struct.
void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

class OutboxKeeps : public OutboxFlows, public testing::WithParamInterface<KeepCase> {};

// Runs one upload per reply and checks both sides of the outcome: a kept entry comes with the
// message, a delivered one with neither. The stored form must be complete, as a later start has
// nothing else to build the request from.
TEST_P(OutboxKeeps, WhatDidNotArriveWithTheRecordingAndThePartsInOrder) {
  Bytes mp3 = mp3Of(2);
  uploadFromVR(mp3, GetParam().reply);
  auto entries = kept();
  EXPECT_EQ(messageShown(), GetParam().kept ? keptMessage : "");
  // The delivered case ends here, since there is no entry whose form could be checked.
  if (!GetParam().kept) {
    EXPECT_TRUE(entries.empty());
    return;
  }
  ASSERT_EQ(entries.size(), 1u);
  const OutboxEntry& entry = entries[0];
  EXPECT_EQ(entry.refusedStatus, GetParam().refusedStatus);
  EXPECT_EQ(entry.userid, "u9");
  // Vectors compare in order, so a part that moves fails the test as well as one that changes. The
  // token is stored empty; the session's token at the time of sending is filled in then.
  EXPECT_EQ(partsBesideTheId(entry),
            (std::vector<FormField>{{"deviceid", "dev-1"},
                                    {"token", ""},
                                    {"module", "2"},
                                    {"ex", "ex1_elementary"},
                                    {"audiotext", ""},
                                    {"vrmode", "no"},
                                    {"userid", "u9"}}));
  EXPECT_EQ(entry.form.file.field, "audio");
  EXPECT_EQ(entry.form.file.fileName, "presentation0.mp3");
  EXPECT_EQ(outboxRecording(outbox(), entry), mp3);
  // The flow goes on as before: the saved-records check still runs.
  EXPECT_FALSE(h.http().requestsTo(checkUrl).empty());
  EXPECT_FALSE(h.isOpen(at::loading));
}

// A 500 is treated like a lost connection: kept with status 0. A 403 is an answer about this
// upload, so its status is stored and the entry waits for the user. The names become part of the
// test names, where gtest takes no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxKeeps,
    testing::Values(KeepCase{"NoConnection", SimReply::connectionFailure("refused"), true, 0},
                    KeepCase{"ServerError", SimReply::withStatus(500, "down"), true, 0},
                    KeepCase{"Refused", SimReply::withStatus(403, "no"), true, 403},
                    KeepCase{"Delivered", SimReply::ok(R"({"status_message":"ok"})"), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// This form goes to the site base and carries recordid in place of module, ex and vrmode. Base and
// path are stored apart, so the entry must hold the right base to reach the right host when it is
// sent again.
TEST_F(OutboxFlows, APublicSpeakingUploadIsKeptWithItsOwnForm) {
  Bytes mp3 = mp3Of(2);
  speakingSave(mp3, SimReply::connectionFailure("refused"));
  auto entries = kept();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].form.base, UploadBase::site);
  EXPECT_EQ(entries[0].form.path, "api/upload_speaking_audio.php");
  EXPECT_EQ(partsBesideTheId(entries[0]),
            (std::vector<FormField>{{"deviceid", "dev-1"},
                                    {"token", ""},
                                    {"recordid", "42"},
                                    {"audiotext", ""},
                                    {"userid", "u9"}}));
  EXPECT_EQ(outboxRecording(outbox(), entries[0]), mp3);
  EXPECT_EQ(messageShown(), keptMessage);
}

// The language is switched before the upload fails, since the message is written at that moment.
// Neither upload is delivered, so the second pass runs with the first pass's entry still in the
// outbox.
TEST_F(OutboxFlows, TheMessageIsInTheModulesLanguage) {
  struct Case {
    std::string lang, message;
  };
  for (const Case& c :
       {Case{"TC", "未能傳送。錄音已保存在這部手機上，可以連接服務時便會傳送。"},
        Case{"SC", "未能发送。录音已保存在这部手机上，可以连接服务时便会发送。"}}) {
    events().changeLanguage(c.lang);
    uploadFromVR(mp3Of(1), SimReply::connectionFailure("refused"));
    EXPECT_EQ(messageShown(), c.message) << c.lang;
  }
}

// Both uploads go through presentation0.mp3, so the second overwrites the first's source file. The
// service accepts the second; the first is still kept afterwards, which shows that a practice's
// own upload does not send the waiting ones.
TEST_F(OutboxFlows, TheNextPracticesSaveLeavesTheKeptRecordingAlone) {
  Bytes first = mp3Of(2), second = mp3Of(3);
  // If both recordings had the same bytes, the last check could not tell which of them was kept.
  ASSERT_NE(first, second);
  uploadFromVR(first, SimReply::connectionFailure("refused"));
  uploadFromVR(second, SimReply::ok(R"({"status_message":"ok"})"));
  auto entries = kept();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(outboxRecording(outbox(), entries[0]), first);
}

// Covers two starts: the first meets a 503 and must keep the entry, the second is accepted and
// must remove it. The session is replaced after the entry was stored, so tok-fresh in the request
// can only come from the sign-in at sending time.
TEST_F(OutboxFlows, TheNextStartSendsItWithTheCurrentTokenAndForgetsItOnceDelivered) {
  Bytes mp3 = mp3Of(2);
  uploadFromVR(mp3, SimReply::connectionFailure("refused"));
  ASSERT_EQ(kept().size(), 1u);
  storeSession("tok-fresh", "u9");
  h.http().reply(uploadUrl, SimReply::withStatus(503, "still down"));
  nextStart();
  ASSERT_EQ(h.http().requestsTo(uploadUrl).size(), 1u);
  EXPECT_EQ(kept().size(), 1u) << "a failing resend keeps it for the next occasion";

  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})"));
  nextStart();
  auto sent = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("token"), "tok-fresh");
  // The token keeps its second place in the form although its value is filled in late, and
  // uploadid stays last.
  EXPECT_EQ(sent[0].fieldNames(), (std::vector<std::string>{"deviceid", "token", "module", "ex",
                                                            "audiotext", "vrmode", "userid",
                                                            "uploadid"}));
  ASSERT_TRUE(sent[0].request.file);
  EXPECT_EQ(sent[0].request.file->bytes, mp3);
  EXPECT_TRUE(kept().empty());
  // Lets the app run on after the delivery: the count stays at the one request made since
  // nextStart cleared the list.
  settle();
  EXPECT_EQ(h.http().requestsTo(uploadUrl).size(), 1u) << "no loop";
}

// The service would accept the upload by now, so the missing request is due to the stored 401
// alone.
TEST_F(OutboxFlows, ARefusedEntryStaysMarkedUntilTheUserSendsItAgain) {
  uploadFromVR(mp3Of(2), SimReply::withStatus(401, "token expired"));
  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})"));
  nextStart();
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(kept()[0].refusedStatus, 401);
}

// An entry is sent only under the userid stored with it: u10's sign-in leaves u9's recording
// alone, and u9's return sends it with the new token.
TEST_F(OutboxFlows, AnotherUsersSignInDoesNotSendTheFirstUsersRecordings) {
  uploadFromVR(mp3Of(2), SimReply::connectionFailure("refused"));
  events().goLanding();
  settle();
  h.tap(at::signOutButton);
  settle();
  EXPECT_EQ(kept().size(), 1u) << "signing out keeps them";
  h.http().clearRequests();
  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})"));
  // Lowered before each sign-in, so that it counts as the first of a run. Otherwise an outbox that
  // had already been sent in this run could explain the missing request, and not the different
  // user.
  services.core.outbox().sentAtStart = false;
  signInAs("tok-other", "u10");
  ASSERT_TRUE(h.isOpen(at::landing));
  settle();
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_EQ(kept().size(), 1u);

  // The first user back: theirs go.
  h.tap(at::signOutButton);
  settle();
  services.core.outbox().sentAtStart = false;
  signInAs("tok-again", "u9");
  settle();
  auto sent = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("token"), "tok-again");
  EXPECT_TRUE(kept().empty());
}

// Nothing but its mark keeps the recording then: the mark holds the file until a start with
// room sends it.
TEST_F(OutboxFlows, AFullDiskKeepsTheRecordingFileAndSaysWhy) {
  Bytes mp3 = mp3Of(2);
  std::ofstream(recording(), std::ios::binary)
      .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  h.http().reply(uploadUrl, SimReply::connectionFailure("refused"));
  prefs().setString(prefs::pendingUploadAudio, "YES");
  {
    // Lives only for the upload; the disk has room again by the time of the next start.
    FullDisk full;
    h.advance(3);
  }
  EXPECT_TRUE(kept().empty());
  EXPECT_TRUE(h.logContains("could not be written to the outbox"));
  EXPECT_TRUE(h.logContains("File too large"));
  EXPECT_EQ(readWholeFile(recording()), mp3);
  EXPECT_EQ(messageShown(),
            "Not sent, and there is no room on this phone to keep it. It is sent when the app "
            "starts with free space and a connection; until then no new practice can be "
            "saved.");
  // The mark goes from YES to PROCESSING and stays there, which is what recordingHeldForUpload
  // reports as held. Only the delivery after the next start sets it to NO and frees the file for a
  // new practice.
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "PROCESSING");
  EXPECT_TRUE(recordingHeldForUpload(prefs()));

  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})"));
  nextStart();
  h.advance(3);
  auto sent = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].request.file);
  EXPECT_EQ(sent[0].request.file->bytes, mp3);
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_FALSE(recordingHeldForUpload(prefs()));
  EXPECT_TRUE(kept().empty());
}

// With the first limit at 1 the first recording fills the outbox. The second is not stored and
// does not push the first out; it stays in presentation0.mp3, and the message asks the user to
// send before practising again.
TEST_F(OutboxFlows, AFullOutboxKeepsTheOldestAndAsksToConnect) {
  services.core.outbox().setLimits({1, 500'000'000});
  uploadFromVR(mp3Of(1), SimReply::connectionFailure("refused"));
  Bytes second = mp3Of(2);
  uploadFromVR(second, SimReply::connectionFailure("refused"));
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(outboxRecording(outbox(), kept()[0]), mp3Of(1));
  EXPECT_EQ(readWholeFile(recording()), second);
  EXPECT_EQ(messageShown(),
            "Not sent, and this phone cannot keep more unsent recordings. Connect to the internet "
            "and send them before you practise again.");
}

// ---- the row above the saved recordings ------------------------------------------------------

class OutboxRow : public OutboxFlows {
 protected:
  // Fixes the reference cell at y -100 with a height of 150, from which the expected positions
  // follow: the row takes -100, and the first record moves to -100 - 150 = -250.
  void SetUp() override {
    OutboxFlows::SetUp();
    auto& ref = h.component<RectTransform>(at::cellRect);
    ref.anchoredPosition = {0, -100};
    ref.sizeDelta = {1100, 150};
  }
  // Clears the requests first, so that a test counts only what opening the list sends.
  void openList() {
    h.http().clearRequests();
    tapAndWait(at::icon("btnSavedRecording"));
    settle();
  }
  float cellY(std::size_t i) {
    return events().cells.at(i)->getComponent<RectTransform>()->anchoredPosition.y;
  }
};

// Of the two entries only the one that lost its connection is tried again on opening; the one
// refused with 400 is not. The retry fails too, so the text counts both as waiting and one of them
// as refused.
TEST_F(OutboxRow, OpeningTheListSendsTheWaitingRecordingsAndShowsWhatStillWaits) {
  uploadFromVR(mp3Of(1), SimReply::connectionFailure("refused"));
  uploadFromVR(mp3Of(2), SimReply::withStatus(400, "bad form"));
  h.http().reply(uploadUrl, SimReply::connectionFailure("refused"));
  // The uploads leave the saved list open, so the test steps back to the icons to open it anew.
  tapAndWait(at::back);
  ASSERT_TRUE(h.isOpen(at::practiceIcons));
  openList();
  EXPECT_EQ(h.http().requestsTo(uploadUrl).size(), 1u) << "the refused one waits for the user";
  ASSERT_TRUE(h.isOpen(row));
  EXPECT_EQ(h.component<Text>(rowText).text,
            "2 recordings are not sent yet. The service refused 1 of them.");
  EXPECT_EQ(h.component<Text>(sendAgainText).text, "Send again");
  EXPECT_EQ(h.component<RectTransform>(row).anchoredPosition.y, -100);
  // The content is 400 high: 100 down to the row, 150 for the row and 150 for the one record.
  EXPECT_EQ(cellY(0), -250) << "the service's records start below the row";
  EXPECT_EQ(h.component<RectTransform>(at::practice +
                                       "/practiceScrollView/practiceScrollContentView")
                .sizeDelta.y,
            400);
}

// The button also sends the refused entry, which the start and the opening of the list leave
// alone, hence two requests. With the outbox empty the row closes and the first record returns to
// -100.
TEST_F(OutboxRow, SendAgainSendsEveryWaitingRecordingAndTheListShowsWhatArrived) {
  uploadFromVR(mp3Of(1), SimReply::withStatus(400, "bad form"));
  uploadFromVR(mp3Of(2), SimReply::connectionFailure("refused"));
  ASSERT_TRUE(h.isOpen(at::savedList));
  ASSERT_TRUE(h.isOpen(row));
  h.http().clearRequests();
  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})"));
  h.tap(sendAgain);
  settle();
  auto sent = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].request.file->bytes, mp3Of(1)) << "oldest first";
  EXPECT_TRUE(kept().empty());
  EXPECT_FALSE(h.isOpen(row));
  EXPECT_FALSE(h.http().requestsTo(checkUrl).empty()) << "the list is asked for again";
  EXPECT_EQ(cellY(0), -100);
}

// The message sits at -150 and moves down by the row's height of 150 to -300, then back once the
// row is gone. The empty list must be scripted before the upload, because the check for records
// follows it.
TEST_F(OutboxRow, WithNoRecordOnTheServiceTheMessageMovesBelowTheRow) {
  h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[]})"));
  uploadFromVR(mp3Of(1), SimReply::withStatus(500, "down"));
  ASSERT_TRUE(h.isOpen(row));
  auto& message = h.component<RectTransform>(at::noRecording);
  EXPECT_TRUE(h.isOpen(at::noRecording));
  EXPECT_EQ(message.anchoredPosition.y, -150 - 150);
  // A bare {} with a success status is enough to count as delivered.
  h.http().reply(uploadUrl, SimReply::ok("{}"));
  h.tap(sendAgain);
  settle();
  EXPECT_FALSE(h.isOpen(row));
  EXPECT_EQ(message.anchoredPosition.y, -150);
}

// The row takes its words when the list is opened, so goSavedRecording is called after each change
// of language. A 500 is no refusal, so the sentence about refused recordings is absent.
TEST_F(OutboxRow, SpeaksTheModulesLanguage) {
  uploadFromVR(mp3Of(1), SimReply::withStatus(500, "down"));
  struct Case {
    std::string lang, text, button;
  };
  for (const Case& c : {Case{"TC", "有 1 個錄音尚未傳送。", "重新傳送"},
                        Case{"SC", "有 1 个录音尚未发送。", "重新发送"}}) {
    events().changeLanguage(c.lang);
    events().goSavedRecording();
    EXPECT_EQ(h.component<Text>(rowText).text, c.text) << c.lang;
    EXPECT_EQ(h.component<Text>(sendAgainText).text, c.button) << c.lang;
  }
}

}  // namespace
}  // namespace rehearse::test
