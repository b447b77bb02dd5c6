// The back key over every panel of the main scene that has a Back or Close control: it does
// what that control does, and nothing while a request is out under the loading panel.
#include "engine/video_player.h"
#include "entry/back_key.h"
#include "interpreting_fixture.h"
#include "platform/keyboard.h"
#include "report/report_file.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

// Module 2's lecture: the catalogue's "video/m2.mp4" behind its media address.
const std::string lectureUrl = "https://media.test/video/m2.mp4";
// The second element of module 2's first exercise, as the sample catalogue names its items.
const std::string nonVRUrl = "https://media.test/m2-ex1-2";
const std::string checkUrl = serviceUrl("api/get_saved_record.php");
const std::string nonVRReady = at::practice + "/panelNonVR/panelNonVRReady";
const std::string reportList = "Canvas/panelReports/panelReportList";
const std::string reportPanel = "Canvas/panelReports/panelReport";
const std::string speakingTOC = at::speaking + "/panelTOC";
const std::string speakingLanding = at::speaking + "/panelPSLanding";

// Public, with the using lines below, because the ways to each panel are plain functions outside
// the class. They could not call the protected helpers of the base otherwise.
class BackKeyTest : public InterpretingTest {
 public:
  // The base set-up runs first; the replies scripted here are added to what it prepared.
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    // A general answer for the service's api addresses. The saved-record check gets its own reply
    // next, with one recording, which gives the saved list the row that the delete case needs.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[{"id":"7",)"
                                          R"("savedtime":"2026-03-01 10:00","audio":"https://files.test/rec7.mp3"}]})"));
    h.video().videos[lectureUrl] = {901, 30, 1920, 1080};
    h.video().videos[nonVRUrl] = {750, 30, 1280, 720};
  }
  // One frame lets the key be noticed, and the 0.7 s lets a panel finish moving before the caller
  // looks at what is open.
  void back() {
    h.pressKey(Keyboard::Escape);
    h.frame();
    h.advance(0.7);
  }
  // Module 2 is used because the video addresses scripted in the set-up are its own.
  void openPractice() {
    openModule(2);
    tapAndWait(at::bottomMenu(4));
  }
  using InterpretingTest::launch;
  using InterpretingTest::openModule;
  using InterpretingTest::openTheModule;
  using InterpretingTest::settle;
  using InterpretingTest::tapAndWait;
  // Hands the protected harness to tests' helper functions outside the class.
  SimHarness& harness() { return h; }
};

struct Case {
  std::string name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the test
  // and its harness as arguments.
  void (*reach)(BackKeyTest&, SimHarness&);
  std::string shown;   // what the control closes
  std::string after;   // what is open once it did
};

// GoogleTest finds this by the type of its argument and prints the name; without it, a failure
// would show the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BackOverAPanel : public BackKeyTest, public testing::WithParamInterface<Case> {};

// Each entry starts from a fresh app and does its own launching, directly or through a helper.
// Where panels are stacked, as with the delete confirmation over the saved list, "after" names the
// next one down, so a key press that closed two levels would fail.
const Case cases[] = {
    {"module contents", [](BackKeyTest& t, SimHarness&) { t.openTheModule(); }, at::interpreting,
     at::landing},
    {"module home", [](BackKeyTest& t, SimHarness&) { t.openModule(2); }, at::module, at::toc},
    {"module page", [](BackKeyTest& t, SimHarness&) { t.openPractice(); }, at::practice, at::module},
    {"lecture player", [](BackKeyTest& t, SimHarness&) {
       t.openModule(2);
       t.tapAndWait(at::bottomMenu(3));
     }, at::lecture, at::module},
    {"full-screen video", [](BackKeyTest& t, SimHarness& h) {
       t.openModule(2);
       t.tapAndWait(at::bottomMenu(3));
       h.tap(at::lecture + "/VLVideoControls/VLBtnFullscreen");
       h.frame();
     }, at::fullScreen, at::lecture},
    {"saved recordings", [](BackKeyTest& t, SimHarness&) {
       t.openPractice();
       t.tapAndWait(at::icon("btnSavedRecording"));
     }, at::savedList, at::practiceIcons},
    {"delete confirmation", [](BackKeyTest& t, SimHarness& h) {
       t.openPractice();
       t.tapAndWait(at::icon("btnSavedRecording"));
       h.advance(1);
       // Taps only the first cell and then stops. With no cells nothing is tapped, and the
       // "reached" check of the test reports it.
       for (Object* cell : h.component<InterpretingEvents>("EventSystem").cells) {
         h.tap(cell->path() + "/btnDelete");
         break;
       }
       h.advance(0.7);
     }, at::removeOverlay, at::savedList},
    {"non-VR practice, ready", [](BackKeyTest& t, SimHarness&) {
       t.openPractice();
       t.tapAndWait(at::icon("btnNonVR"));
     }, nonVRReady, at::practiceIcons},
    {"pre-VR panel", [](BackKeyTest& t, SimHarness&) {
       t.openPractice();
       t.tapAndWait(at::icon("btnVR"));
     }, at::preVR, at::practice},
    {"my reports", [](BackKeyTest& t, SimHarness&) {
       t.openPractice();
       t.tapAndWait(at::practiceIcons + "/btnMyReports");
     }, reportList, at::practiceIcons},
    {"a practice report", [](BackKeyTest& t, SimHarness& h) {
       // The report must be on disk before the list is opened, since the list has to show a row
       // for it.
       report::Report r;
       r.id = "20260301T100000Z";
       r.length = 10;
       // A failing ASSERT leaves only this lambda, not the test; the test then stops at its own
       // "reached" check.
       ASSERT_EQ(report::saveReport(h.dataDir(), r), std::nullopt);
       t.openPractice();
       t.tapAndWait(at::practiceIcons + "/btnMyReports");
       // Clicks only visible children with the row's name, passing over hidden ones and other
       // items in the list.
       for (const auto& row : h.object(reportList + "/reportListView/reportListContent").children())
         if (row->activeInHierarchy() && row->name() == "reportRow") row->getComponent<Button>()->click();
       h.advance(0.7);
     }, reportPanel, reportList},
    {"no-connection notice", [](BackKeyTest& t, SimHarness& h) {
       t.openTheModule();
       // Raises the notice directly through the view's failure event, without loading a page
       // first. The contents panel stays open underneath and must still be there once the notice
       // is closed.
       h.webView("webview").pageFailed(-2, "net::ERR_INTERNET_DISCONNECTED", "https://site.test/x");
       h.frame();
     }, at::noConnection, at::toc},
    {"public speaking contents", [](BackKeyTest& t, SimHarness& h) {
       t.launch();
       t.settle();
       h.tap(at::speakingTile);
       h.advance(0.7);
       h.tap(speakingLanding + "/landingScrollView/landingScrollContentView/landingScrollContentViewImage/btnTOC");
       h.advance(0.7);
     }, speakingTOC, speakingLanding},
};

// The ASSERT comes before the key press, because a panel that was never reached would pass the
// "not open" check afterwards. The zero count at the end shows that the press was used up by the
// panel and did not also send the app away.
TEST_P(BackOverAPanel, DoesWhatItsControlDoes) {
  const Case& c = GetParam();
  c.reach(*this, harness());
  ASSERT_TRUE(h.isOpen(c.shown)) << "reached";
  back();
  EXPECT_FALSE(h.isOpen(c.shown));
  EXPECT_TRUE(h.isOpen(c.after));
  EXPECT_EQ(h.device().movesToBackground, 0);
}

// Test names in GoogleTest may hold only letters, digits and underscores, so a case name such as
// "non-VR practice, ready" has to be converted first.
INSTANTIATE_TEST_SUITE_P(EveryPanelWithAControl, BackOverAPanel, testing::ValuesIn(cases),
                         [](const auto& info) { return caseNameOf(info); });

// Landing: nothing to go back to in the app, so the app leaves the screen; it stays as it was.
TEST_F(BackKeyTest, OnTheLandingPanelTheAppGoesToTheBackground) {
  launch();
  settle();
  back();
  EXPECT_EQ(h.device().movesToBackground, 1);
  EXPECT_TRUE(h.isOpen(at::landing));
}

// A request is out: the panel stays, says so, and the step that waits ends as usual.
TEST_F(BackKeyTest, UnderTheLoadingPanelItOnlySaysStillWaiting) {
  // Replaces the reply from the set-up with one that takes 3 s, so the request is still out when
  // the key is pressed.
  h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[]})", 3));
  openPractice();
  ASSERT_TRUE(h.isOpen(at::loading)) << "the saved-record check is out";
  back();
  EXPECT_TRUE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::practice)) << "nothing under it moved";
  EXPECT_EQ(h.component<Text>(at::loading + "/label").text, "Still waiting…");
  // The key press already used 0.7 s, so these 3 s bring the total past the reply's delay. The
  // panel then closes and the practice icons appear as if no key had been pressed.
  h.advance(3);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::practiceIcons));
}

// A full-screen page goes the way its own close link takes it: the menu to the right.
TEST_F(BackKeyTest, AFullScreenPageClosesAsItsCloseLinkWould) {
  launch();
  settle();
  h.tap(at::menuButton);
  h.frame();
  auto& view = h.webView("webview");
  // The finish is raised by hand with the address the view was given, so the view shows itself by
  // the rule for that page.
  view.pageFinished(200, view.url());
  h.advance(1);
  ASSERT_TRUE(view.visible());
  back();
  EXPECT_FALSE(view.visible());
  EXPECT_EQ(view.transitions.back().edge, Edge::Right);
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_EQ(h.device().movesToBackground, 0);
}

// A tap anywhere on the full-screen video leaves it, as the back key does.
TEST_F(BackKeyTest, ATapOnTheFullScreenVideoLeavesIt) {
  openModule(2);
  tapAndWait(at::bottomMenu(3));
  h.tap(at::lecture + "/VLVideoControls/VLBtnFullscreen");
  ASSERT_TRUE(h.isOpen(at::fullScreen));
  // No time is advanced after the tap, so the full-screen panel must close within the tap itself.
  h.tap(at::fullScreen);
  EXPECT_FALSE(h.isOpen(at::fullScreen));
  EXPECT_TRUE(h.isOpen(at::lecture));
}

}  // namespace
}  // namespace rehearse::test
