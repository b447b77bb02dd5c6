/*
 * Covers the outbox, the folder where an upload is stored before it is sent and stays until the
 * service has accepted it. The OutboxFolder tests call the storage functions directly on a
 * temporary folder: keeping, listing, removing, marking refusals, limits and damaged entries. The
 * OutboxResend tests run the sending coroutines frame by frame in a simulated app, with scripted
 * HTTP replies, and then look at both the requests made and the entries left. A form is stored
 * with its token blank, and the token of the signed-in user is filled in when the entry is sent
 * again.
 */
#include "core/outbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/app_core.h"
#include "core/outbox_sending.h"
#include "core/prefs_keys.h"
#include "core/service_config.h"
#include "core_probe.h"
#include "full_disk.h"
#include "platform/background.h"
#include "runtime/sim/harness.h"
#include "test_support.h"

namespace rehearse {
namespace {

namespace fs = std::filesystem;

// This is where the simulated HTTP service must answer: the base address a default ServiceConfig
// gives, followed by the path in interpretingForm.
const std::string uploadAudio = "http://127.0.0.1:8787/service/api/upload_audio.php";

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The order of the fields matters to the tests: names() reads "ex" by its position, 3, and the
// token check blanks position 1.
UploadForm interpretingForm(std::string_view recording, std::string ex = "ex1_elementary") {
  return {UploadBase::service,
          "api/upload_audio.php",
          {{"deviceid", "device-7"},
           {"token", "secret-token"},
           {"module", "2"},
           {"ex", ex},
           {"audiotext", "hello\n"},
           {"vrmode", "no"},
           {"userid", "42"}},
          FilePart{"audio", "presentation0.mp3", bytesOf(recording)}};
}

// Identifies entries by their exercise, so it suits only forms laid out like interpretingForm,
// with at least four fields.
std::vector<std::string> names(const std::vector<OutboxEntry>& entries) {
  std::vector<std::string> out;
  for (const OutboxEntry& e : entries) out.push_back(e.form.fields[3].value);
  return out;
}

// Every send of one recording, in whatever run, names the same upload; what it is filed under
// or holds makes it another.
TEST(UploadId, IsTheRecordingAndWhereItIsFiledNotTheSendersParts) {
  // The form is taken by value because nameUpload adds a field to it; the caller's form stays
  // unnamed.
  auto idOf = [](UploadForm form) {
    nameUpload(form);
    EXPECT_EQ(form.fields.back().name, "uploadid");
    return form.fields.back().value;
  };
  const std::string id = idOf(interpretingForm("take one"));
  EXPECT_EQ(id.size(), 32u);
  auto changed = [&](std::string_view part, std::string value) {
    UploadForm form = interpretingForm("take one");
    for (FormField& f : form.fields)
      if (f.name == part) f.value = value;
    return idOf(form);
  };
  // These may differ between two sends of the same recording, for instance after a new sign-in, so
  // they must not turn a repeat into a new upload.
  for (std::string_view same : {"token", "deviceid", "audiotext"})
    EXPECT_EQ(changed(same, "other"), id) << same;
  for (std::string_view other : {"module", "ex", "vrmode", "userid"})
    EXPECT_NE(changed(other, "other"), id) << other;
  EXPECT_NE(idOf(interpretingForm("take two")), id);
  UploadForm elsewhere = interpretingForm("take one");
  // The same path under another base is another destination, so it counts as a different upload.
  elsewhere.base = UploadBase::site;
  EXPECT_NE(idOf(elsewhere), id);
}

class OutboxFolder : public testing::Test {
 protected:
  KeepOutcome keep(const UploadForm& form, const std::string& userid = "42", int refused = 0) {
    std::string error;
    return keepInOutbox(folder, form, userid, refused, limits, error);
  }

  // Members are initialised in the order they are declared, so data must stay above folder, which
  // is built from its path. Tests may replace limits or folder before they call keep().
  test::TempFolder data;
  fs::path folder = outboxFolder(data.path());
  OutboxLimits limits;
};

TEST_F(OutboxFolder, AnUploadAlreadyKeptIsNotKeptTwice) {
  UploadForm form = interpretingForm("mp3 bytes");
  nameUpload(form);
  std::string error, first, second;
  // The name is set before the form is kept, so the second call can recognise it. That call still
  // reports kept and hands back the same string as the first, without adding an entry.
  ASSERT_EQ(keepInOutbox(folder, form, "42", 0, limits, error, &first), KeepOutcome::kept);
  ASSERT_EQ(keepInOutbox(folder, form, "42", 0, limits, error, &second), KeepOutcome::kept);
  EXPECT_EQ(second, first);
  EXPECT_EQ(outboxEntries(folder).size(), 1u);
}

TEST_F(OutboxFolder, KeepsTheRecordingAndThePartsInOrderWithoutTheToken) {
  ASSERT_EQ(keep(interpretingForm("mp3 bytes")), KeepOutcome::kept);
  auto entries = outboxEntries(folder);
  ASSERT_EQ(entries.size(), 1u);
  const OutboxEntry& entry = entries[0];
  EXPECT_EQ(entry.userid, "42");
  EXPECT_EQ(entry.refusedStatus, 0);
  EXPECT_FALSE(entry.created.empty());
  // A listed entry carries no recording bytes, hence the empty recording here; they are read
  // separately by outboxRecording. The token is blanked and not dropped, so the later fields keep
  // their positions.
  UploadForm expected = interpretingForm("");
  expected.fields[1].value = "";
  EXPECT_EQ(entry.form.fields, expected.fields);
  EXPECT_EQ(entry.form.file, expected.file);
  EXPECT_EQ(entry.form.path, "api/upload_audio.php");
  EXPECT_EQ(outboxRecording(folder, entry), bytesOf("mp3 bytes"));
  // Nowhere on disk: the stored form is the only text that could hold it.
  for (const auto& file : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(test::readFile(file.path()).find("secret-token"), std::string::npos) << file.path();
}

TEST_F(OutboxFolder, ListsOldestFirstAndForgetsRemovedEntries) {
  for (const char* ex : {"ex1_elementary", "ex2_elementary", "ex3_advanced"})
    ASSERT_EQ(keep(interpretingForm("x", ex)), KeepOutcome::kept);
  auto entries = outboxEntries(folder);
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"ex1_elementary", "ex2_elementary", "ex3_advanced"}));
  ASSERT_TRUE(removeFromOutbox(folder, entries[0]));
  // The new entry goes to the end and does not take the place of the removed one, although its
  // recording is the same.
  ASSERT_EQ(keep(interpretingForm("x", "ex1_advanced")), KeepOutcome::kept);
  EXPECT_EQ(names(outboxEntries(folder)),
            (std::vector<std::string>{"ex2_elementary", "ex3_advanced", "ex1_advanced"}));
}

// Work handed to the background waits here until the test runs it.
struct HeldBackground : Background {
  // The second callback given to run() is dropped, so nothing passed there is ever called in these
  // tests.
  std::vector<std::function<void()>> work;
  void run(std::function<void()> job, std::function<void()>) override { work.push_back(std::move(job)); }
};

// A removed entry waits for deletion under a name that begins with a dot, so such a name shows
// that files are still to be deleted.
bool anythingHiddenIn(const fs::path& folder) {
  for (const auto& item : fs::directory_iterator(folder))
    if (item.path().filename().string().starts_with(".")) return true;
  return false;
}

// A delivered entry leaves the list at once and its files (as large as an hour's recording) go
// in the background. What a removal set aside but did not delete, the app having ended first,
// goes at the next keep and is not counted against the limits.
TEST_F(OutboxFolder, ARemovedEntryLeavesTheListAtOnceAndItsFilesGoInTheBackground) {
  ASSERT_EQ(keep(interpretingForm(std::string(3000, 'a'), "ex1")), KeepOutcome::kept);
  HeldBackground later;
  ASSERT_TRUE(removeFromOutbox(folder, outboxEntries(folder).at(0), &later));
  EXPECT_TRUE(outboxEntries(folder).empty());
  ASSERT_EQ(later.work.size(), 1u);
  // The list is already empty while the files are still on disk; only running the held job deletes
  // them.
  EXPECT_TRUE(anythingHiddenIn(folder));
  later.work[0]();
  EXPECT_FALSE(anythingHiddenIn(folder));

  ASSERT_EQ(keep(interpretingForm(std::string(3000, 'b'), "ex2")), KeepOutcome::kept);
  ASSERT_TRUE(removeFromOutbox(folder, outboxEntries(folder).at(0), &later));
  // The second removal's job has not run, so its 3000 bytes are still there. Counted together with
  // the new 3000 they would pass 4000 and the keep would report full; it succeeds because the
  // leftovers are cleared first.
  limits = {50, 4000};
  EXPECT_EQ(keep(interpretingForm(std::string(3000, 'c'), "ex3")), KeepOutcome::kept);
  EXPECT_FALSE(anythingHiddenIn(folder));
  later.work[1]();  // a deletion that outlived its run's removal harms nothing
  EXPECT_EQ(names(outboxEntries(folder)), std::vector<std::string>{"ex3"});
}

// An entry this code did not write whole is left where it is and out of the list; the others
// are still sent.
TEST_F(OutboxFolder, AnEntryWhoseFormCannotBeReadIsLeftAloneAndTheOthersListed) {
  struct Case {
    const char* name;
    const char* form;  // null: no form file at all
  };
  // The cases go from no form, through text that does not parse, to valid JSON with an unknown
  // base, numbers where a field needs texts, or keys left out. Each must fail for the whole entry,
  // never yield half a form.
  const Case cases[] = {
      {"no form", nullptr},
      {"not JSON", "{\"base\": "},
      {"an unknown base", R"({"base":"elsewhere","path":"p","fields":[],"file":{"field":"a","fileName":"f",)"
                          R"("contentType":"c"},"userid":"42","created":"t","refusedStatus":0})"},
      {"a part of the wrong type", R"({"base":"service","path":"p","fields":[[1,2]],"file":{"field":"a",)"
                                   R"("fileName":"f","contentType":"c"},"userid":"42","created":"t","refusedStatus":0})"},
      {"a missing field", R"({"base":"service"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder here;
    // Each case gets a fresh folder, so the entry to break is at position 1 every time.
    folder = outboxFolder(here.path());
    ASSERT_EQ(keep(interpretingForm("a", "ex1_elementary")), KeepOutcome::kept);
    ASSERT_EQ(keep(interpretingForm("b", "ex2_elementary")), KeepOutcome::kept);
    const fs::path broken = folder / outboxEntries(folder).at(1).name;
    // The good form is removed first, so a case with a null form leaves the entry without one.
    fs::remove(broken / "form.json");
    if (c.form) std::ofstream(broken / "form.json") << c.form;
    EXPECT_EQ(names(outboxEntries(folder)), std::vector<std::string>{"ex1_elementary"});
    // The recording may be the user's only copy, so an unreadable form must not cause it to be
    // deleted.
    EXPECT_TRUE(fs::exists(broken / "recording.mp3"));
  }
}

TEST_F(OutboxFolder, KeepsEachUsersEntriesApart) {
  keep(interpretingForm("a", "ex1_elementary"), "42");
  // The form itself still says userid 42. The entry belongs to the user passed to keepInOutbox,
  // and that is what outboxEntriesOf compares.
  keep(interpretingForm("b", "ex2_elementary"), "77");
  EXPECT_EQ(names(outboxEntriesOf(folder, "42")), std::vector<std::string>{"ex1_elementary"});
  EXPECT_EQ(names(outboxEntriesOf(folder, "77")), std::vector<std::string>{"ex2_elementary"});
}

TEST_F(OutboxFolder, ARefusalIsKeptMarked) {
  ASSERT_EQ(keep(interpretingForm("a"), "42", 403), KeepOutcome::kept);
  auto entries = outboxEntries(folder);
  EXPECT_EQ(entries.at(0).refusedStatus, 403);
  // Marking again replaces the earlier status and must leave the recording beside it untouched.
  ASSERT_TRUE(markRefused(folder, entries[0], 401));
  EXPECT_EQ(outboxEntries(folder).at(0).refusedStatus, 401);
  EXPECT_EQ(outboxRecording(folder, entries[0]), bytesOf("a"));
}

// An empty limits value stands for the defaults; otherwise the first number is the most entries
// and the second the most bytes.
struct LimitCase {
  const char* name;
  OutboxLimits limits;
  int entriesBefore;
  std::size_t recordingBytes;
  KeepOutcome outcome;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class OutboxLimitsTest : public OutboxFolder, public testing::WithParamInterface<LimitCase> {};

// A full outbox turns the new recording away and never drops an old one to make room, so "ex0"
// must still come first whatever the outcome.
TEST_P(OutboxLimitsTest, KeepTheOldestEntriesWhenFull) {
  limits = GetParam().limits;
  for (int i = 0; i < GetParam().entriesBefore; ++i)
    ASSERT_EQ(keep(interpretingForm("old", "ex" + std::to_string(i))), KeepOutcome::kept);
  std::string newest(GetParam().recordingBytes, 'n');
  EXPECT_EQ(keep(interpretingForm(newest, "newest")), GetParam().outcome);
  auto entries = outboxEntries(folder);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(names(entries)[0], "ex0");
  // The comparison counts as 1 when the newest was kept and as 0 when it was refused.
  EXPECT_EQ(entries.size(),
            std::size_t(GetParam().entriesBefore) + (GetParam().outcome == KeepOutcome::kept));
}

// The byte cases start with one 3-byte recording: 3 + 4000 is over the 4000 limit, while 3 + 1000
// is within it. The entry cases use tiny recordings, so only the count of 50 can decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxLimitsTest,
    testing::Values(LimitCase{"FiftyEntriesAreTheMost", {}, 50, 10, KeepOutcome::full},
                    LimitCase{"FortyNineLeaveRoomForOneMore", {}, 49, 10, KeepOutcome::kept},
                    LimitCase{"ARecordingPastTheBytesLeft", {50, 4000}, 1, 4000, KeepOutcome::full},
                    LimitCase{"ARecordingWithinTheBytesLeft", {50, 4000}, 1, 1000,
                              KeepOutcome::kept}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutboxFolder, AFullDiskKeepsNothingHalfWrittenAndLeavesTheOthers) {
  ASSERT_EQ(keep(interpretingForm("first")), KeepOutcome::kept);
  std::string error;
  {
    // The fault lasts only for this block, so the checks after it read and list under normal
    // conditions.
    test::FullDisk full;
    EXPECT_EQ(keepInOutbox(folder, interpretingForm("second", "ex2"), "42", 0, limits, error),
              KeepOutcome::notWritten);
  }
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  auto entries = outboxEntries(folder);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(outboxRecording(folder, entries[0]), bytesOf("first"));
  // This walks the folder itself and not the list, because a half-written entry would be hidden
  // from outboxEntries and go unnoticed.
  for (const auto& item : fs::directory_iterator(folder))
    EXPECT_EQ(item.path().filename(), entries[0].name) << "left behind: " << item.path();
}

TEST_F(OutboxFolder, ADamagedEntryIsSkippedAndLeftInPlace) {
  keep(interpretingForm("a", "ex1"));
  keep(interpretingForm("b", "ex2"));
  auto entries = outboxEntries(folder);
  // The older entry is the damaged one, to show that a bad entry does not stop the listing of
  // those after it.
  test::writeFile(folder / entries[0].name / "form.json", "{\"base\": \"elsewhere\"");
  // The capture starts after the entries are made, so the error it finds comes from the listing.
  test::LogCapture log;
  EXPECT_EQ(names(outboxEntries(folder)), std::vector<std::string>{"ex2"});
  EXPECT_TRUE(log.hasError());
  EXPECT_TRUE(fs::exists(folder / entries[0].name));
}

TEST(OutboxForms, GoToTheConfiguredBaseWithTheCurrentToken) {
  // Each base ends with a slash and each path begins without one, so the expected addresses
  // contain exactly one between them.
  ServiceConfig config;
  config.ServiceBaseUrl = "https://s.example/service/";
  config.SiteBaseUrl = "https://s.example/site/";
  config.LegacyBaseUrl = "https://legacy.example/";
  UploadForm form{UploadBase::service, "api/upload_audio.php", {}, {}};
  EXPECT_EQ(uploadUrl(config, form), "https://s.example/service/api/upload_audio.php");
  form = {UploadBase::site, "api/upload_speaking_audio.php", {}, {}};
  EXPECT_EQ(uploadUrl(config, form), "https://s.example/site/api/upload_speaking_audio.php");
  form = {UploadBase::legacy, "uploadRecording.php", {}, {}};
  EXPECT_EQ(uploadUrl(config, form), "https://legacy.example/uploadRecording.php");

  OutboxEntry entry;
  entry.form.fields = {{"deviceid", "d"}, {"token", ""}, {"userid", "42"}};
  // The current token goes into the blank field where it stands; the order and the other values do
  // not change.
  EXPECT_EQ(fieldsToSend(entry, "now"),
            (std::vector<FormField>{{"deviceid", "d"}, {"token", "now"}, {"userid", "42"}}));
}

// ---- sending again ---------------------------------------------------------------------------

class OutboxResend : public testing::Test {
 protected:
  // The probe type is registered and the core installed before the scene that uses them is loaded.
  // load() returns an error text, so an empty one means success.
  void SetUp() override {
    registerCoreProbe(h.registry());
    core.install(h.runtime());
    ASSERT_EQ(h.load("CoreScene"), "");
    h.frame();
    signIn("42", "tok-now");
  }

  void signIn(const std::string& userid, const std::string& token) {
    core.prefs().setString(prefs::userid, userid);
    core.prefs().setString(prefs::token, token);
  }
  // Writes straight to the core's own folder with its own limits, as though an earlier send had
  // failed. The recording contains the exercise name, so a test can tell whose bytes were sent.
  void keep(const std::string& ex, const std::string& userid = "42", int refused = 0) {
    std::string error;
    ASSERT_EQ(keepInOutbox(core.outbox().folder(), interpretingForm("mp3-" + ex, ex), userid,
                           refused, core.outbox().limits(), error),
              KeepOutcome::kept);
  }
  std::vector<std::string> waiting() { return names(outboxEntries(core.outbox().folder())); }

  // The coroutine writes to result through a reference, so the pass has to end within these 20
  // frames. Replies with a long delay need a test that drives the frames itself, as OneAtATime
  // does.
  ResendResult resend(ResendScope scope = ResendScope::waiting) {
    ResendResult result;
    probe().start(runPass(scope, result));
    for (int i = 0; i < 20; ++i) h.frame();
    return result;
  }
  // Wraps the pass in a coroutine without a return value, which can be started on the probe, and
  // stores what it returned. The caller's result must outlive it.
  Step<> runPass(ResendScope scope, ResendResult& result) {
    result = co_await resendOutbox(probe(), scope);
  }
  // The form is a by-value parameter and so lives in the coroutine's own frame. It stays valid
  // while the copy is made in the background and is moved on only once that has finished.
  Step<> keepAndSend(UploadForm form) {
    KeptUpload kept = co_await keepBeforeSending(probe(), form);
    co_await sendUpload(probe(), std::move(form), kept);
  }
  std::vector<std::string> sentExercises() {
    std::vector<std::string> out;
    for (const SentRequest& r : h.http().requests()) out.push_back(r.field("ex"));
    return out;
  }

  CoreProbe& probe() { return h.component<CoreProbe>("EventSystem"); }

  // The core is built from the harness's platform, so h must be declared first; it is then also
  // destroyed last.
  SimHarness h{CORE_TEST_SCENES};
  AppCore core{h.platform(), ServiceConfig{}};
};

// The copy is made in the background from the form the flow lends it, and is whole in the
// outbox before the request leaves; the request carries the form as the flow built it.
TEST_F(OutboxResend, AnUploadIsKeptWholeBeforeItLeavesAndSentAsItWasBuilt) {
  // The delay of 1.0 holds the reply back, so there is a moment when the request has left and the
  // entry still has to be in the outbox.
  h.http().reply(uploadAudio, SimReply::ok("{}", 1.0));
  UploadForm form = interpretingForm("mp3-take");
  nameUpload(form);
  // The form is moved into the coroutine below, so a copy is needed to compare with what was sent.
  const UploadForm built = form;
  probe().start(keepAndSend(std::move(form)));
  // The copy is made in the background, so the request may take several frames to appear; the
  // bound of 10 stops a failure from looping for ever.
  for (int frames = 0; frames < 10 && h.http().requests().empty(); ++frames) h.frame();
  ASSERT_EQ(h.http().requests().size(), 1u);
  auto entries = outboxEntries(core.outbox().folder());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(outboxRecording(core.outbox().folder(), entries[0]), bytesOf("mp3-take"));
  const SentRequest& sent = h.http().requests()[0];
  EXPECT_EQ(sent.request.fields, built.fields);
  ASSERT_TRUE(sent.request.file);
  EXPECT_EQ(*sent.request.file, built.file);
  h.advance(2);
  EXPECT_TRUE(waiting().empty()) << "delivered, so forgotten";
}

TEST_F(OutboxResend, SendsOldestFirstWithTheCurrentTokenAndRemovesWhatArrived) {
  keep("ex1");
  keep("ex2");
  h.http().reply(uploadAudio, SimReply::ok(R"({"status_message":"ok","id":"9"})"));
  ResendResult result = resend();
  EXPECT_EQ(result.delivered, 2);
  EXPECT_EQ(sentExercises(), (std::vector<std::string>{"ex1", "ex2"}));
  const SentRequest& first = h.http().requests()[0];
  EXPECT_EQ(first.request.url, uploadAudio);
  EXPECT_EQ(first.field("token"), "tok-now");
  // These entries were kept without calling nameUpload, and they go out without an "uploadid":
  // sending again adds no fields.
  EXPECT_EQ(first.fieldNames(), (std::vector<std::string>{"deviceid", "token", "module", "ex",
                                                          "audiotext", "vrmode", "userid"}));
  ASSERT_TRUE(first.request.file);
  EXPECT_EQ(first.request.file->bytes, bytesOf("mp3-ex1"));
  EXPECT_EQ(first.request.file->fileName, "presentation0.mp3");
  EXPECT_TRUE(waiting().empty());
}

TEST_F(OutboxResend, OneAtATime) {
  keep("ex1");
  keep("ex2");
  h.http().reply(uploadAudio, SimReply::ok("{}", 1.0));
  ResendResult first, second;
  // With a delayed reply the first pass is still waiting on "ex1" when the second starts. The
  // second must report busy at once and send nothing, so one request is pending, and "ex2" has not
  // left either.
  probe().start(runPass(ResendScope::waiting, first));
  h.frame();
  probe().start(runPass(ResendScope::waiting, second));
  h.frame();
  EXPECT_TRUE(second.busy);
  EXPECT_EQ(h.http().pending(), 1u);
  // The two replies take 1.0 each, one after the other, so 10 is ample. Two requests in total show
  // that no entry was sent twice.
  h.advance(10);
  EXPECT_EQ(first.delivered, 2);
  EXPECT_EQ(h.http().requests().size(), 2u);
}

struct FailureCase {
  const char* name;
  SimReply reply;
  int refusedStatus;      // what the first entry is marked with afterwards
  std::size_t requests;   // sent before the pass ended
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class OutboxResendFailures : public OutboxResend,
                             public testing::WithParamInterface<FailureCase> {};

// The scripted reply answers every request of the pass, so the number of requests shows whether it
// stopped after the first failure or went on. In each case both entries stay, in their old order
// and with the recording intact.
TEST_P(OutboxResendFailures, KeepEveryEntry) {
  keep("ex1");
  keep("ex2");
  h.http().reply(uploadAudio, GetParam().reply);
  ResendResult result = resend();
  EXPECT_EQ(result.delivered, 0);
  EXPECT_EQ(h.http().requests().size(), GetParam().requests);
  auto entries = outboxEntries(core.outbox().folder());
  ASSERT_EQ(names(entries), (std::vector<std::string>{"ex1", "ex2"}));
  EXPECT_EQ(entries[0].refusedStatus, GetParam().refusedStatus);
  EXPECT_EQ(outboxRecording(core.outbox().folder(), entries[0]), bytesOf("mp3-ex1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxResendFailures,
    testing::Values(
        // Unreachable, or the service failing: the rest would fare no better now.
        FailureCase{"NoConnection", SimReply::connectionFailure("Connection refused"), 0, 1},
        FailureCase{"ServerError", SimReply::withStatus(503, "busy"), 0, 1},
        FailureCase{"NotASuccessStatus", SimReply::withStatus(302, ""), 0, 1},
        // A refusal is about that entry: it is marked and the next one still goes.
        FailureCase{"Refused", SimReply::withStatus(401, "bad token"), 401, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutboxResend, ARefusedEntryWaitsForTheUserToAskAgain) {
  // The refused entry is the older one, so an ordinary pass has to step over it to reach "ex2".
  keep("ex1", "42", 400);
  keep("ex2");
  h.http().reply(uploadAudio, SimReply::ok("{}"));
  resend();
  EXPECT_EQ(sentExercises(), std::vector<std::string>{"ex2"});
  EXPECT_EQ(waiting(), std::vector<std::string>{"ex1"});
  resend(ResendScope::includingRefused);
  // The request list covers both passes, so "ex1" comes second although it is the older entry.
  EXPECT_EQ(sentExercises(), (std::vector<std::string>{"ex2", "ex1"}));
  EXPECT_TRUE(waiting().empty());
}

TEST_F(OutboxResend, SendsOnlyTheSignedInUsersEntriesAndNothingSignedOut) {
  keep("ex1", "42");
  keep("ex2", "77");
  h.http().reply(uploadAudio, SimReply::ok("{}"));
  // Signed out means an empty token: user 42 still has a waiting entry, yet nothing may be sent.
  signIn("42", "");
  resend();
  EXPECT_TRUE(h.http().requests().empty());
  signIn("77", "tok-77");
  resend();
  EXPECT_EQ(sentExercises(), std::vector<std::string>{"ex2"});
  EXPECT_EQ(h.http().requests()[0].field("token"), "tok-77");
  // The entry of user 42 stays untouched while another user is signed in, and waits for its owner.
  EXPECT_EQ(waiting(), std::vector<std::string>{"ex1"});
}

}  // namespace
}  // namespace rehearse
