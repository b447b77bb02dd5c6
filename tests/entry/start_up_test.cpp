// From launch to the first panel: the splash scene, the start of the main scene, the stored
// sign-in, the no-connection notice.
#include "entry/home_events.h"
#include "entry_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts the app on simulated phones that differ in platform, permissions, language, token and
// network, and checks which scene, panel and requests follow. Tests with a table of phones build a
// new SimApp for each case, so no setting or request carries over; the others use the fixture's
// own phone. Device state and settings are put in place before the launch, because the launch runs
// the first frame and with it the controllers' start steps. The splash scene and the main scene
// must both log exactly these lines, in this order.
const std::vector<std::string> xrLines{"Stopping XR...", "XR stopped.", "Deinitializing XR...", "XR deinitialized."};

// Keeps the log's order and takes any line containing "XR" in capitals. Comparing the result with
// xrLines therefore also fails on a repeated or additional XR line.
std::vector<std::string> xrLinesIn(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (auto& line : log)
    if (line.find("XR") != std::string::npos) out.push_back(line);
  return out;
}

class SplashScene : public EntryTest {};

TEST_F(SplashScene, StopsXrKeepsTheScreenOnAndOpensTheMainSceneAfterThePlatformsDelay) {
  struct Case {
    PlatformKind kind;
    double delay;
  };
  for (Case c : {Case{PlatformKind::Android, 0.2}, Case{PlatformKind::IPhone, 0.1}, Case{PlatformKind::Other, 0.1}}) {
    SCOPED_TRACE(c.delay);
    SimApp app;
    SimHarness& splash = app.h;
    splash.device().kind = c.kind;
    ASSERT_EQ(app.launch("SplashScene"), "");
    EXPECT_TRUE(splash.device().keepAwake);
    EXPECT_THAT(splash.device().orientationRequests, ElementsAre(ScreenOrientation::Portrait));
    EXPECT_THAT(splash.xr().calls, ElementsAre("stop", "deinitialize"));
    EXPECT_EQ(xrLinesIn(splash.logTexts()), xrLines);

    // Looks 0.05 s before and 0.05 s after the delay is due. On Android that is 0.15 s and 0.25 s,
    // elsewhere 0.05 s and 0.15 s, so a platform given the other's delay fails one of the two
    // checks.
    splash.advance(c.delay - 0.05);
    EXPECT_EQ(splash.runtime().scene("HomeScene"), nullptr);
    splash.advance(0.1);
    EXPECT_NE(splash.runtime().scene("HomeScene"), nullptr);
    EXPECT_EQ(splash.runtime().scene("SplashScene"), nullptr) << "the splash scene is replaced";
  }
}

class HomeStartUp : public EntryTest {};

TEST_F(HomeStartUp, ShowsTheSignInPanelAloneAndSwitchesXrOffAgain) {
  launch();
  EXPECT_TRUE(h.isOpen(at::signInPanel));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_FALSE(h.isOpen(at::noConnection));
  EXPECT_FALSE(h.isOpen(at::landing));
  EXPECT_TRUE(h.device().keepAwake);
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
  // The main scene is opened directly here, without the splash scene, so these calls are its own.
  EXPECT_THAT(h.xr().calls, ElementsAre("stop", "deinitialize"));
  EXPECT_EQ(xrLinesIn(h.logTexts()), xrLines);
}

TEST_F(HomeStartUp, SceneLoadsAndRunsItsFirstSecondWithoutAnError) {
  launch();
  settle();
  settle();
  // Only the Error level fails the test; lines of other levels may appear.
  for (auto& line : h.log()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(HomeStartUp, AsksForCameraThenMicrophoneOnAndroidOnlyAndOnlyWhatIsNotGranted) {
  struct Case {
    PlatformKind kind;
    std::set<std::string> granted;
    std::vector<std::string> requested;
  };
  const std::string camera = "android.permission.CAMERA", microphone = "android.permission.RECORD_AUDIO";
  // The lists are compared in order, so the camera has to come first when both are missing. A
  // permission already granted drops out without holding back the other, and the last two
  // platforms ask for nothing although nothing is granted.
  for (const Case& c : {Case{PlatformKind::Android, {}, {camera, microphone}},
                        Case{PlatformKind::Android, {camera}, {microphone}},
                        Case{PlatformKind::Android, {microphone}, {camera}},
                        Case{PlatformKind::Android, {camera, microphone}, {}},
                        Case{PlatformKind::IPhone, {}, {}}, Case{PlatformKind::Other, {}, {}}}) {
    SimApp app;
    SimHarness& phone = app.h;
    phone.device().kind = c.kind;
    phone.device().granted = c.granted;
    ASSERT_EQ(app.launch(), "");
    EXPECT_EQ(phone.device().permissionRequests, c.requested) << int(c.kind) << " granted " << c.granted.size();
  }
}

TEST_F(HomeStartUp, RefusedPermissionsAreAskedAgainAtTheNextStart) {
  h.device().kind = PlatformKind::Android;
  launch();
  // Starts the scene again on the same phone with nothing granted in between: two requests from
  // each start make four.
  h.runtime().loadScene("HomeScene");
  h.frame();
  h.frame();
  EXPECT_EQ(h.device().permissionRequests.size(), 4u);
}

TEST_F(HomeStartUp, NoConnectionPictureComesFromTheStoredLanguageFolder) {
  for (std::string language : {"", "EN", "TC", "SC"}) {
    SimApp app;
    SimHarness& phone = app.h;
    // Written before the launch, so the start finds it; with TC the picture must be
    // "TC/noInternet".
    if (!language.empty()) app.services.prefs.setString(prefs::language, language);
    ASSERT_EQ(app.launch(), "");
    EXPECT_EQ(phone.component<Image>(at::noConnectionPicture).picture, language + "/noInternet");
  }
}

TEST_F(HomeStartUp, AStoredTokenOfFourOrMoreCharactersGoesStraightToLandingWithoutSigningIn) {
  struct Case {
    std::string token;
    bool landing;
  };
  // Characters, not bytes: each of these CJK characters takes three bytes.
  const Case cases[]{{"", false},         {"abc", false},    {"abcd", true},
                     {"令牌編號", true},  {"令牌號", false},  {"a-long-session-token", true}};
  // The three-character CJK token is the telling case: it takes nine bytes, so a length counted in
  // bytes would pass the limit of four and open landing.
  for (const Case& c : cases) {
    SCOPED_TRACE("token " + c.token);
    SimApp app;
    SimHarness& phone = app.h;
    app.services.prefs.setString(prefs::token, c.token);
    ASSERT_EQ(app.launch(), "");
    phone.advance(0.5);
    EXPECT_EQ(phone.isOpen(at::landing), c.landing);
    EXPECT_EQ(phone.isOpen(at::signInPanel), !c.landing);
    EXPECT_THAT(phone.http().requestsTo(signInUrl), IsEmpty());
    EXPECT_EQ(phone.http().requestsTo(profileUrl).size(), c.landing ? 1u : 0u) << "the landing panel checks the token";
  }
}

TEST_F(HomeStartUp, NoConnectionIsShownAtStartWithoutNetworkAndOKHidesIt) {
  h.device().reachable = false;
  launch();
  EXPECT_TRUE(h.isOpen(at::noConnection));
  EXPECT_TRUE(h.isOpen(at::signInPanel)) << "the notice lies over the panels";
  h.tap(at::noConnectionOK);
  EXPECT_FALSE(h.isOpen(at::noConnection));
}

TEST_F(HomeStartUp, EveryFocusChangeShowsOrHidesTheNoticeByTheNetworkWhateverItsDirection) {
  launch();
  struct Step {
    bool reachable;
    bool focused;
    bool shown;
  };
  // In every step the notice is shown exactly when the network is unreachable, whichever way the
  // focus goes. The steps share one phone, so the notice has to appear, stay, go, stay away and
  // appear again.
  for (Step s : {Step{false, false, true}, Step{false, true, true}, Step{true, true, false}, Step{true, false, false},
                 Step{false, true, true}}) {
    // Set before the focus change, because that is the moment at which the network is looked at.
    h.device().reachable = s.reachable;
    h.setFocus(s.focused);
    EXPECT_EQ(h.isOpen(at::noConnection), s.shown) << "reachable " << s.reachable << " focused " << s.focused;
  }
}

TEST_F(HomeStartUp, AnOKTappedNoticeComesBackAtTheNextFocusChangeWhileStillOffline) {
  h.device().reachable = false;
  launch();
  h.tap(at::noConnectionOK);
  // Even losing the focus brings the notice back: the tap on OK hides it once and is not
  // remembered.
  h.setFocus(false);
  EXPECT_TRUE(h.isOpen(at::noConnection));
}

}  // namespace
}  // namespace rehearse::test
