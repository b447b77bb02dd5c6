/*
 * Runs the activityLog step on a CoreProbe in the simulated runtime and checks what it posts, what
 * it logs and when the loading panel goes away. The fixture loads the scene and fills in the
 * token, user id and device id, which then appear in the posted forms beside the entry's own
 * values. A test scripts a reply for the userlog address, starts the step with send, and lets
 * frames or simulated time pass before it reads the requests and the log back from the harness.
 */
#include "core/activity_log.h"

#include <gtest/gtest.h>

#include "core/app_core.h"
#include "core/form_encoding.h"
#include "core/prefs_keys.h"
#include "core_probe.h"
#include "engine/object.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

const std::string userlog = "http://127.0.0.1:8787/service/api/userlog.php";

class ActivityLogTest : public testing::Test {
 protected:
  // The probe type is registered before CoreScene is loaded, because the tests look up a CoreProbe
  // on that scene's EventSystem object. The identity is in place before a test body sends
  // anything, so the forms carry tok-1, 42 and device-7.
  void SetUp() override {
    registerCoreProbe(h.registry());
    core.install(h.runtime());
    ASSERT_EQ(h.load("CoreScene"), "");
    h.frame();
    core.prefs().setString(prefs::token, "tok-1");
    core.prefs().setString(prefs::userid, "42");
    h.device().deviceId = "device-7";
  }

  CoreProbe& probe() { return h.component<CoreProbe>("EventSystem"); }
  // The step is started on the probe itself, which ties it to the probe's object;
  // NoResumeIntoADestroyedSender depends on that.
  void send(ActivityEntry entry) { probe().start(activityLog(probe(), probe().panelLoading, std::move(entry))); }

  // Must stay above core, which is built from h.platform(): members are constructed in this order
  // and destroyed in reverse, so the harness outlives core.
  SimHarness h{CORE_TEST_SCENES};
  AppCore core{h.platform(), ServiceConfig{}};
};

struct SenderCase {
  const char* name;  // the controller that sends this entry
  ActivityEntry entry;
  // The complete expected form, written out by hand rather than derived from entry, and compared
  // with its order.
  std::vector<FormField> form;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const SenderCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface rather than TestWithParam: the fixture already derives from testing::Test,
// and a second Test base would be ambiguous.
class ActivitySenders : public ActivityLogTest, public testing::WithParamInterface<SenderCase> {};

TEST_P(ActivitySenders, PostTheirFormInOrder) {
  h.http().reply(userlog, SimReply::ok(R"({"status_message":"ok"})"));
  send(GetParam().entry);
  h.frame();
  ASSERT_EQ(h.http().requests().size(), 1u);
  const HttpRequest& sent = h.http().requests()[0].request;
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url, userlog);
  EXPECT_EQ(sent.fields, GetParam().form);
  // Checked apart from the field list, so a body whose order or encoding differs from the recorded
  // fields fails too.
  EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), encodeUrlForm(GetParam().form));
  EXPECT_TRUE(h.logged(R"(ACTIVITY{"status_message":"ok"})"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivitySenders,
    testing::Values(
        SenderCase{"InterpretingEvents",
                   {std::string(activity::interpreting), 2, exerciseTag("ex2", "advanced"), "intro"},
                   {{"deviceid", "device-7"}, {"token", "tok-1"}, {"module", "2"}, {"ex", "ex2_advanced"},
                    {"userid", "42"}, {"category", "interpreting"}, {"op", "intro"}}},
        SenderCase{"InterpretingVREvents",
                   {std::string(activity::interpreting), 3, exerciseTag("ex3", "elementary"), "vr"},
                   {{"deviceid", "device-7"}, {"token", "tok-1"}, {"module", "3"}, {"ex", "ex3_elementary"},
                    {"userid", "42"}, {"category", "interpreting"}, {"op", "vr"}}},
        // Before any interpreting practice selection: module 0, empty exercise and level.
        SenderCase{"PSVREventsBeforeAnySelection",
                   {std::string(activity::publicSpeaking), 0, exerciseTag("", ""), "vr"},
                   {{"deviceid", "device-7"}, {"token", "tok-1"}, {"module", "0"}, {"ex", "_"},
                    {"userid", "42"}, {"category", "publicspeaking"}, {"op", "vr"}}},
        // No "ex" field at all, not an empty one.
        SenderCase{"PublicSpeakingEvents",
                   {std::string(activity::publicSpeaking), 1, std::nullopt, "lecture"},
                   {{"deviceid", "device-7"}, {"token", "tok-1"}, {"module", "1"}, {"userid", "42"},
                    {"category", "publicspeaking"}, {"op", "lecture"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExerciseTag, IsExerciseUnderscoreLevel) {
  EXPECT_EQ(exerciseTag("ex1", "elementary"), "ex1_elementary");
  // An empty level keeps the underscore; with both parts empty the tag is just "_", as the
  // PSVREventsBeforeAnySelection case expects.
  EXPECT_EQ(exerciseTag("ex1", ""), "ex1_");
}

TEST_F(ActivityLogTest, ConnectionFailureLogsTheErrorTextOnly) {
  h.http().reply(userlog, SimReply::connectionFailure("Connection refused"));
  // Raised by hand so that the last check proves the panel is hidden after a failure, not that it
  // was never up.
  probe().panelLoading->setActive(true);
  send({std::string(activity::interpreting), 1, exerciseTag("ex1", "elementary"), "non_vr"});
  h.frame();
  EXPECT_TRUE(h.logged("Connection refused"));
  EXPECT_FALSE(h.logContains("ACTIVITY"));
  EXPECT_FALSE(probe().panelLoading->activeSelf());
}

TEST_F(ActivityLogTest, AnErrorStatusIsStillLoggedAsAReply) {
  h.http().reply(userlog, SimReply::withStatus(500, "oops"));
  send({std::string(activity::interpreting), 1, exerciseTag("ex1", "elementary"), "lecture"});
  h.frame();
  // The reply text follows the ACTIVITY prefix directly, with no separator and no mention of the
  // status 500.
  EXPECT_TRUE(h.logged("ACTIVITYoops"));
}

// A step that keeps the loading panel up for a slow request, as preparing a lecture video does.
Step<> slowPreparation(CoreProbe& probe, ServiceClient& service, bool& finished) {
  probe.panelLoading->setActive(true);
  co_await service.getText("https://s/slow");
  probe.panelLoading->setActive(false);
  finished = true;
}

TEST_F(ActivityLogTest, HidesTheLoadingPanelEvenWhileAnotherRequestKeepsItUp) {
  h.http().reply("https://s/slow", SimReply::ok("{}", 3.0));
  h.http().reply(userlog, SimReply::ok("{}", 0.5));
  bool preparationFinished = false;
  probe().start(slowPreparation(probe(), core.service(), preparationFinished));
  send({std::string(activity::interpreting), 1, exerciseTag("ex1", "elementary"), "lecture"});
  h.advance(0.2);
  EXPECT_TRUE(probe().panelLoading->activeSelf());
  // Now at 0.6 s: the userlog reply, due at 0.5 s, is in, while the slow one, due at 3.0 s, is the
  // single request still pending.
  h.advance(0.4);
  EXPECT_FALSE(probe().panelLoading->activeSelf());  // gone early: one switch, not a counter
  EXPECT_FALSE(preparationFinished);
  EXPECT_EQ(h.http().pending(), 1u);
  h.advance(3.0);
  EXPECT_TRUE(preparationFinished);
}

TEST_F(ActivityLogTest, NoResumeIntoADestroyedSender) {
  h.http().reply(userlog, SimReply::ok("{}", 1.0));
  send({std::string(activity::interpreting), 1, exerciseTag("ex1", "elementary"), "lecture"});
  // Destroyed while the reply is still 1 s away; the 2 s advance then passes that moment. A
  // resumed step would log the reply behind ACTIVITY, so the missing line is the evidence.
  h.runtime().destroy(h.object("EventSystem"));
  h.advance(2.0);
  EXPECT_FALSE(h.logContains("ACTIVITY"));
}

}  // namespace
}  // namespace rehearse
