// The non-VR practice that cannot start: its source video does not play, or there is no
// microphone to record with (none present, or refused on a phone). The message says so in the
// module's language and stays with Try again and Cancel; Start records nothing meanwhile.
#include "core/prefs_keys.h"
#include "platform/keyboard.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

const std::string nonVRUrl = "https://media.test/m2-ex1-2";
const std::string panel = at::practice + "/panelNonVR";
const std::string ready = panel + "/panelNonVRReady";
const std::string start = ready + "/nonVRInstruction/btnStart";
const std::string problem = panel + "/panelNonVRProblem";
const std::string retry = problem + "/btnRetryProblem";
const std::string cancel = problem + "/btnCancelProblem";

// One reason the practice cannot start. breakIt and mendIt take the harness as an argument, so a
// case works on the fixture's app as well as on one a test builds itself. Empty tc and sc mean
// that the Chinese test skips the case.
struct Case {
  std::string name;
  void (*breakIt)(SimHarness&);
  void (*mendIt)(SimHarness&);
  std::string en, tc, sc;
};

// These two must stay above the cases: the array copies them while it is initialised, and within a
// file that happens in order of definition.
const std::string videoEN = "The video could not be loaded. Check your connection and try again.";
const std::string micEN =
    "No microphone can be used, so nothing would be recorded. Connect one, or allow the app to "
    "use the microphone, then try again.";

// The video cases change only the error of an entry, so the video must be registered before
// breakIt runs; registering it afterwards would wipe the error out.
const Case cases[] = {
    {"source video failed",
     [](SimHarness& h) { h.video().videos[nonVRUrl].error = "Connection refused"; },
     [](SimHarness& h) { h.video().videos[nonVRUrl].error = ""; }, videoEN,
     "影片未能載入。請檢查網絡連線，然後再試。", "视频未能加载。请检查网络连接，然后再试。"},
    {"no microphone", [](SimHarness& h) { h.microphone().deviceNames.clear(); },
     [](SimHarness& h) { h.microphone().deviceNames = {"Sim Microphone"}; }, micEN,
     "無法使用麥克風，所以不能錄音。請連接麥克風，或允許本應用程式使用麥克風，然後再試。",
     "无法使用麦克风，所以不能录音。请连接麦克风，或允许本应用使用麦克风，然后再试。"},
    {"microphone refused on a phone",
     [](SimHarness& h) {
       // The simulated microphone stays connected; only the grant for recording is absent, so the
       // refusal alone stops the practice. Mending adds that grant and leaves the phone an Android
       // one.
       h.device().kind = PlatformKind::Android;
       h.device().granted = {"android.permission.CAMERA"};
     },
     [](SimHarness& h) { h.device().granted.insert("android.permission.RECORD_AUDIO"); }, micEN,
     "", ""},
};

class PracticeProblem : public InterpretingTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.video().videos[nonVRUrl] = {750, 30, 1280, 720};
    // Thirty seconds of sound at 44100 samples a second, at a constant level, so a practice that
    // starts has something to record.
    h.microphone().source = std::vector<float>(44100 * 30, 0.1f);
  }
  // An empty lang leaves the stored language as it is. Otherwise it is stored before the module
  // opens, because the texts follow the module's language.
  void openThePractice(const std::string& lang) {
    if (!lang.empty()) services.prefs.setString(prefs::language, lang);
    openModule(2);
    tapAndWait(at::bottomMenu(4));
    tapAndWait(at::icon("btnNonVR"));
  }
  std::string text(const std::string& path) { return h.component<Text>(path).text; }
};

// Lets gtest print the case's name in failures instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Goes through the whole life of the message: shown on opening, unmoved by time, by Start and by a
// retry that changes nothing, and gone after a retry that can succeed.
TEST_P(PracticeProblem, StaysInTheModulesLanguageUntilTheUserChooses) {
  const Case& c = GetParam();
  // The practice checks its video and microphone as it opens, so the fault has to be there before.
  c.breakIt(h);
  openThePractice("");
  ASSERT_TRUE(h.isOpen(problem));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_EQ(text(problem + "/problemText"), c.en);
  EXPECT_EQ(text(retry + "/label"), "Try again");
  EXPECT_EQ(text(cancel + "/label"), "Cancel");
  // Far longer than the few seconds after which the players' message closes by itself.
  h.advance(30);
  EXPECT_TRUE(h.isOpen(problem)) << "it waits for the user";

  // Start under it records nothing.
  int opened = h.microphone().starts;
  // The button is clicked directly because the message lies over it. Comparing with the count
  // taken just before shows that this click started no recording, whatever was started earlier.
  h.component<Button>(start).click();
  h.advance(1);
  EXPECT_EQ(h.microphone().starts, opened);
  EXPECT_TRUE(h.isOpen(problem));

  // Try again while nothing changed says the same; once mended, the practice is ready.
  h.tap(retry);
  h.advance(0.7);
  EXPECT_TRUE(h.isOpen(problem));
  c.mendIt(h);
  h.tap(retry);
  h.advance(0.7);
  EXPECT_FALSE(h.isOpen(problem));
  EXPECT_TRUE(h.isOpen(ready));
  // With the message gone the button can be tapped as a user would, and the count must now rise.
  h.tap(start);
  h.advance(1);
  EXPECT_GT(h.microphone().starts, opened) << "the practice records once it can";
}

// Cancel has to close the whole practice panel, not just the message on it, and bring the icons
// back.
TEST_P(PracticeProblem, CancelLeadsBackToThePracticeIcons) {
  GetParam().breakIt(h);
  openThePractice("");
  ASSERT_TRUE(h.isOpen(problem));
  h.tap(cancel);
  h.advance(0.7);
  EXPECT_FALSE(h.isOpen(panel));
  EXPECT_TRUE(h.isOpen(at::practiceIcons));
}

// Each language gets an app of its own with the language stored before launch, so the fixture's
// app, already running, is not used. The steps of SetUp and openThePractice are therefore repeated
// here for the new app.
TEST_P(PracticeProblem, SaysItInChinese) {
  const Case& c = GetParam();
  if (c.tc.empty()) GTEST_SKIP() << "the same words as the case before";
  for (auto [lang, expected, retryLabel] :
       {std::tuple{"TC", c.tc, "再試"}, std::tuple{"SC", c.sc, "再试"}}) {
    SimApp phone;
    phone.h.device().deviceId = "dev-1";
    // A stored token and user id, with a profile reply that accepts them, take the launch past the
    // sign-in.
    phone.services.prefs.setString(prefs::token, "tok-1234");
    phone.services.prefs.setString(prefs::userid, "u9");
    phone.services.prefs.setString(prefs::language, lang);
    phone.h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
    phone.h.http().reply(catalogueUrl, SimReply::ok(sampleCatalogue()));
    phone.h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    phone.h.video().videos[nonVRUrl] = {750, 30, 1280, 720};
    // After the video is registered, as the first case sets its error on that entry, and before
    // the launch, so the fault is there when the practice opens.
    c.breakIt(phone.h);
    // An empty string from launch means that it succeeded; anything else is the reason it failed.
    ASSERT_EQ(phone.launch(), "");
    phone.h.advance(0.5);
    phone.h.tap(at::interpretingTile);
    phone.h.advance(0.7);
    for (const std::string& step : {at::moduleButton(2), at::bottomMenu(4), at::icon("btnNonVR")}) {
      phone.h.tap(step);
      phone.h.advance(0.7);
    }
    ASSERT_TRUE(phone.h.isOpen(problem)) << lang;
    EXPECT_EQ(phone.h.component<Text>(problem + "/problemText").text, expected) << lang;
    EXPECT_EQ(phone.h.component<Text>(retry + "/label").text, retryLabel) << lang;
    EXPECT_EQ(phone.h.component<Text>(cancel + "/label").text, "取消") << lang;
  }
}

// The case names hold spaces, which gtest does not accept in a test name, so they pass through
// caseNameOf.
INSTANTIATE_TEST_SUITE_P(EveryReason, PracticeProblem, testing::ValuesIn(cases),
                         [](const auto& info) { return caseNameOf(info); });

// The back key over the message does what its Cancel does.
TEST_F(InterpretingTest, TheBackKeyOverThePracticeProblemCancelsIt) {
  scriptDocuments();
  h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
  h.microphone().deviceNames.clear();
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnNonVR"));
  ASSERT_TRUE(h.isOpen(problem));
  h.pressKey(Keyboard::Escape);
  // One frame lets the app read the key press; the 0.7 seconds after it are the same wait the
  // tests give a tap.
  h.frame();
  h.advance(0.7);
  EXPECT_FALSE(h.isOpen(panel));
  EXPECT_TRUE(h.isOpen(at::practiceIcons));
}

// The VR rooms record too: without a microphone the pre-VR panel's start says so in the user's
// language and loads no room; once there is one, the same start is the retry.
TEST_F(InterpretingTest, WithoutAMicrophoneThePreVRStartSaysSoAndLoadsNoRoom) {
  scriptDocuments();
  h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
  // Stored before the module is opened, so the message comes in Traditional Chinese.
  services.prefs.setString(prefs::language, "TC");
  h.microphone().deviceNames.clear();
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnVR"));
  const std::string message = at::preVR + "/preVRMessage";
  EXPECT_FALSE(h.isOpen(message));
  tapAndWait(at::preVR + "/preVRBG/btnStartVR");
  EXPECT_TRUE(h.isOpen(message));
  EXPECT_EQ(h.component<Text>(message).text,
            "無法使用麥克風，所以不能錄音。請連接麥克風，或允許本應用程式使用麥克風，然後再試。");
  EXPECT_TRUE(h.isOpen(at::preVR)) << "the panel stays for the retry";
  // A room would be loaded as a scene beside the main one, so a count of 1 shows that none was.
  EXPECT_EQ(h.runtime().scenes().size(), 1u) << "no room was loaded";
}

}  // namespace
}  // namespace rehearse::test
