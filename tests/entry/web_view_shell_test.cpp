// The shell of the two shared web views: their set-up, the commands their pages send, and how
// they come and go as pages start, finish and fail.
#include "engine/video_player.h"
#include "entry_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Picks one of the two views. Tests loop over both values where the views must behave alike, and
// name one where they differ.
enum class View { main, secondary };
// These are the names the harness finds the views by. Only main is tested for, so a third View
// value would silently be taken for webview2.
const char* nameOf(View v) { return v == View::main ? "webview" : "webview2"; }

// A comparable copy of one recorded show or hide, so that a test can match a whole list of them at
// once. The defaulted comparison covers all four fields and compares the duration exactly, without
// tolerance.
struct Transition {
  bool show;
  Fade fade;
  Edge edge;
  double duration;
  friend bool operator==(const Transition&, const Transition&) = default;
};
// GoogleTest prints values through this when a match fails. The two enums are cast to int because
// they are printed as plain numbers, so a failure reads like "hide fade 0 edge 0 0.4" with the
// numbers the enums hold.
std::ostream& operator<<(std::ostream& out, const Transition& t) {
  return out << (t.show ? "show" : "hide") << " fade " << int(t.fade) << " edge " << int(t.edge) << " "
             << t.duration;
}
// The hide without fade or edge, expected after set-up, for a localhost placeholder and after a
// failed page. The 0.4 takes part in the comparison, so the same hide with 0.2 would not match.
const Transition hiddenAtOnce{false, Fade::No, Edge::None, 0.4};

// Each test starts from a launched scene, an empty request list and a page in each view whose
// commands are obeyed. Tests then play the page's part through the simulated views and read back
// what those views recorded.
class WebViewShell : public EntryTest {
 protected:
  // The launch comes first because the views and the start requests belong to the started scene.
  // Page addresses are set last, over whatever the start left there.
  void SetUp() override {
    launch();
    // Several tests expect the request list to be empty after a command, which these start
    // requests would spoil.
    h.http().clearRequests();  // the modules' catalogues, asked for at start
    // Both views show a page of the service unless a test says otherwise.
    view(View::main).setCurrentUrl(serviceUrl("menu.php?lang=EN"));
    // Whether a command is obeyed depends on the address of the page that sends it, so both views
    // need an accepted one before a test sends anything.
    view(View::secondary).setCurrentUrl(siteUrl("news.php?lang=EN"));
  }
  SimWebView& view(View v) { return h.webView(nameOf(v)); }
  // Takes the number of transitions counted before an action and returns those added since. A
  // start of 0 includes the hide made at set-up, 1 skips that hide, and a start equal to the
  // current count gives an empty list.
  std::vector<Transition> transitionsSince(View v, std::size_t from) {
    std::vector<Transition> out;
    auto& all = view(v).transitions;
    for (std::size_t i = from; i < all.size(); ++i)
      out.push_back({all[i].show, all[i].fade, all[i].edge, all[i].duration});
    return out;
  }
  // Read from the scene's own reference rectangle at the moment of the call, so the expected frame
  // follows the layout and not fixed numbers.
  Rect fullscreen() { return h.component<RectTransform>("Canvas/fullscreenWebviewRefRect").rect(); }
};

// ---- set-up --------------------------------------------------------------------------------

TEST_F(WebViewShell, BothViewsAreSetUpInOrderHiddenAndWithTheirOwnSchemes) {
  for (View v : {View::main, View::secondary}) {
    SimWebView& w = view(v);
    SCOPED_TRACE(w.name());
    // ElementsAre fixes the order and also the count: a repeated or additional set-up call fails
    // here too.
    EXPECT_THAT(w.setupCalls,
                ElementsAre("backButton", "horizontalScrollBar", "verticalScrollBar", "bounces", "backgroundColor"));
    EXPECT_FALSE(w.backButton);
    EXPECT_FALSE(w.horizontalScrollBar);
    EXPECT_FALSE(w.verticalScrollBar);
    EXPECT_TRUE(w.bounces);
    EXPECT_EQ(w.background, (Color{0, 0, 0, 0}));
    // Counted from 0, so this is the view's whole history: one hide and no show before it.
    EXPECT_THAT(transitionsSince(v, 0), ElementsAre(hiddenAtOnce));
    EXPECT_FALSE(w.visible());
  }
  // Other controllers may register schemes of their own after these.
  auto mainSchemes = view(View::main).schemes, secondarySchemes = view(View::secondary).schemes;
  // The order of registration is compared too. Only the main view has open and opens, and only the
  // secondary one has reloadparent.
  std::vector<std::string> mainExpected{"close", "pop", "pops", "download", "downloads", "open", "opens", "signout"};
  std::vector<std::string> secondaryExpected{"close", "reloadparent", "pop", "pops", "download", "downloads", "signout"};
  // This must hold before the resize below, which would otherwise lengthen a short list with empty
  // strings. ASSERT ends the test here with the clearer message.
  ASSERT_GE(mainSchemes.size(), mainExpected.size());
  ASSERT_GE(secondarySchemes.size(), secondaryExpected.size());
  // Cuts off schemes registered later by others. The lists are copies, so the views keep theirs
  // whole.
  mainSchemes.resize(mainExpected.size());
  secondarySchemes.resize(secondaryExpected.size());
  EXPECT_EQ(mainSchemes, mainExpected);
  EXPECT_EQ(secondarySchemes, secondaryExpected);
}

// ---- commands ------------------------------------------------------------------------------

TEST_F(WebViewShell, CloseLeavesRightForAMenuPathAndDownwardsOtherwiseAfterADelay) {
  // One command, the view whose page sends it, and the edge the view should leave by.
  struct Case {
    View from;
    std::string command;
    Edge edge;
  };
  // "mainmenu?x=1" and "submenu/a" show that the path need not equal "menu" to leave by the right
  // edge; containing it is enough. reloadparent picks its edge the same way as close.
  const std::vector<Case> cases{
      {View::main, "close://menu", Edge::Right},          {View::main, "close://mainmenu?x=1", Edge::Right},
      {View::main, "close://", Edge::Bottom},             {View::main, "close://account", Edge::Bottom},
      {View::secondary, "close://menu", Edge::Right},     {View::secondary, "close://submenu/a", Edge::Right},
      {View::secondary, "close://", Edge::Bottom},        {View::secondary, "close://news", Edge::Bottom},
      {View::secondary, "reloadparent://menu", Edge::Right}, {View::secondary, "reloadparent://", Edge::Bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " in " + nameOf(c.from));
    // Counted per case, since the views keep the transitions of the earlier cases.
    std::size_t before = view(c.from).transitions.size();
    ASSERT_TRUE(view(c.from).sendCommand(c.command));
    // The two steps bracket the delay: nothing may have happened at 0.09 s, and at 0.14 s exactly
    // one hide must have. That also leaves no hide pending when the next case starts.
    h.advance(0.09);
    EXPECT_THAT(transitionsSince(c.from, before), IsEmpty()) << "it waits 0.1 s";
    h.advance(0.05);
    EXPECT_THAT(transitionsSince(c.from, before), ElementsAre(Transition{false, Fade::Yes, c.edge, 0.2}));
  }
}

// The reload is checked with no time advanced, so it must happen inside the command itself, while
// the hide is still waiting out its delay.
TEST_F(WebViewShell, ReloadParentReloadsTheMainPageAtOnceBeforeTheSecondaryViewHides) {
  std::size_t before = view(View::secondary).transitions.size();
  view(View::secondary).sendCommand("reloadparent://");
  EXPECT_EQ(view(View::main).reloads, 1);
  EXPECT_EQ(view(View::secondary).transitions.size(), before);
  h.advance(0.2);
  // Checked again after the hide, to show that the delayed step does not reload a second time.
  EXPECT_EQ(view(View::main).reloads, 1);
  EXPECT_THAT(transitionsSince(View::secondary, before), ElementsAre(Transition{false, Fade::Yes, Edge::Bottom, 0.2}));
}

// The 0.5 s is well past the 0.1 s delay, so a wrong hide of the main view would have shown by
// then. The reload count keeps close apart from reloadparent.
TEST_F(WebViewShell, CloseInOneViewLeavesTheOtherAlone) {
  std::size_t mainBefore = view(View::main).transitions.size();
  view(View::secondary).sendCommand("close://");
  h.advance(0.5);
  EXPECT_EQ(view(View::main).transitions.size(), mainBefore);
  EXPECT_EQ(view(View::main).reloads, 0);
}

// The scheme chooses the protocol: pops becomes https and pop becomes http. The rest, query
// included, is passed on unchanged up to a second separator.
TEST_F(WebViewShell, PopAndPopsOpenTheirRestInTheExternalBrowserFromEitherView) {
  struct Case {
    View from;
    std::string command, opened;
  };
  for (const Case& c : {Case{View::main, "pops://example.org/privacy?x=1&y=2", "https://example.org/privacy?x=1&y=2"},
                        Case{View::main, "pop://example.org/privacy?x=1&y=2", "http://example.org/privacy?x=1&y=2"},
                        Case{View::secondary, "pops://example.org/a", "https://example.org/a"},
                        Case{View::secondary, "pop://example.org/a", "http://example.org/a"},
                        // Only the text up to a second "://" is the target.
                        Case{View::main, "pops://example.org/go?to=https://elsewhere", "https://example.org/go?to=https"}}) {
    // Emptied for each case, because the check expects exactly one opened address.
    h.browser().opened.clear();
    ASSERT_TRUE(view(c.from).sendCommand(c.command));
    EXPECT_THAT(h.browser().opened, ElementsAre(c.opened)) << c.command;
  }
}

// As with pop and pops, the trailing s chooses https. The command comes from the main view but
// acts on the secondary one, which gets one frame and one load.
TEST_F(WebViewShell, OpenAndOpensLoadTheirRestIntoTheSecondaryViewAtFullScreen) {
  for (auto [command, loaded] : {std::pair{"opens://site.test/forum.php?a=1", "https://site.test/forum.php?a=1"},
                                 std::pair{"open://site.test/forum.php", "http://site.test/forum.php"}}) {
    SimWebView& secondary = view(View::secondary);
    // The loop runs twice on the same view, so records of the first pass must go before the second
    // is matched.
    secondary.frames.clear();
    secondary.loads.clear();
    view(View::main).setCurrentUrl(serviceUrl("menu.php"));
    ASSERT_TRUE(view(View::main).sendCommand(command));
    EXPECT_THAT(secondary.frames, ElementsAre(fullscreen()));
    EXPECT_THAT(secondary.loads, ElementsAre(loaded));
    EXPECT_THAT(view(View::main).loads, IsEmpty()) << "the main view keeps its page";
  }
}

// Tests two barriers separately: the scheme is not registered in the secondary view, and its
// handler does nothing with such a message even when it arrives.
TEST_F(WebViewShell, APageInTheSecondaryViewCannotOpenAFurtherView) {
  EXPECT_FALSE(view(View::secondary).sendCommand("opens://site.test/x")) << "not registered there";
  // Even handed over as a message, the secondary view's handler does not act on it.
  WebViewMessage open;
  // Parsing the text and delivering the result goes round the scheme registration that stopped the
  // command above.
  parseWebViewMessage("opens://site.test/x", open);
  view(View::secondary).deliver(open);
  // Gives a delayed step time to run, so that the empty lists below mean more than "not yet".
  h.advance(0.5);
  EXPECT_THAT(view(View::secondary).loads, IsEmpty());
  EXPECT_THAT(view(View::main).loads, IsEmpty());
}

// The messages are built by hand with a raw text such as "close:/menu". With one slash there is no
// "://" to split at, so even close, which accepts an empty rest after the separator, does nothing.
TEST_F(WebViewShell, AMessageWithoutSchemeSeparatorHasNoRestAndIsIgnored) {
  for (std::string scheme : {"close", "pops", "opens", "downloads", "signout"}) {
    std::size_t before = view(View::main).transitions.size();
    view(View::main).deliver(WebViewMessage{scheme, "", {}, scheme + ":/menu"});
    h.advance(0.5);
    EXPECT_EQ(view(View::main).transitions.size(), before) << scheme;
  }
  // Checked once after the loop: the lists gather over all five schemes, so one stray effect of
  // any of them would still be found here.
  EXPECT_THAT(h.browser().opened, IsEmpty());
  EXPECT_THAT(view(View::secondary).loads, IsEmpty());
  EXPECT_THAT(h.http().requests(), IsEmpty());
  EXPECT_TRUE(h.isOpen(at::signInPanel));
}

// The whole round of session, restart, landing and sign-out runs once for each view, since each
// has its own handler for the command.
TEST_F(WebViewShell, SignOutFromEitherViewClearsTheTokenKeepsTheUserIdAndStartsTheSceneAfresh) {
  for (View from : {View::main, View::secondary}) {
    SCOPED_TRACE(nameOf(from));
    // Session and profile reply must both be in place before the restart. The landing panel open
    // afterwards shows that the start accepted them, so there is a signed-in state to leave.
    storeSession("tok-1234", "u9");
    h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
    restart();
    settle();
    ASSERT_TRUE(h.isOpen(at::landing));
    // A marker: if the old scene were kept and only its panels switched, this text would still be
    // in the field at the end.
    h.type(at::email, "typed before");
    view(from).setCurrentUrl(serviceUrl("account.php"));
    ASSERT_TRUE(view(from).sendCommand("signout://"));
    // Read from disk before any frame runs, so the token must be cleared and saved within the
    // command, not with the later scene change.
    EXPECT_EQ(storedOnDisk(prefs::token), "");
    EXPECT_EQ(storedOnDisk(prefs::userid), "u9");
    h.frame();  // the scene is replaced at the end of the frame
    h.frame();  // and starts in the next
    settle();
    EXPECT_TRUE(h.isOpen(at::signInPanel));
    EXPECT_FALSE(h.isOpen(at::landing));
    EXPECT_EQ(h.component<InputField>(at::email).text, "") << "a fresh scene";
    // Counted from 0: the new scene's view has a history of one hide, with nothing carried over.
    EXPECT_THAT(transitionsSince(View::main, 0), ElementsAre(hiddenAtOnce)) << "the views start hidden again";
  }
}

// ---- where a command may come from ---------------------------------------------------------

TEST_F(WebViewShell, CommandsFromAPageOutsideTheServiceAreLoggedAndIgnored) {
  // A stored token serves as witness: it must still be there after each signout below.
  storeSession("tok-1234", "u9");
  const std::vector<std::string> foreignPages{
      "https://elsewhere.test/page.html", "http://service.test/app/menu.php", "https://service.test:8443/app/menu.php",
      "https://evil.service.test/app/", "https://service.test.evil.test/app/", "https://service.test@evil.test/app/",
      "about:blank", ""};
  for (const std::string& page : foreignPages) {
    for (View from : {View::main, View::secondary}) {
      SCOPED_TRACE(page + " in " + nameOf(from));
      view(from).setCurrentUrl(page);
      std::size_t before = view(from).transitions.size();
      // Both views get the full list, including the scheme that each has not registered. None of
      // them may have an effect.
      for (std::string command : {"close://menu", "pops://example.org/", "downloads://files.test/a.pdf", "signout://",
                                  "opens://elsewhere.test/", "reloadparent://"})
        view(from).sendCommand(command);
      // Past the 0.1 s delay of close, so that a hide merely waiting would be caught.
      h.advance(0.5);
      EXPECT_EQ(view(from).transitions.size(), before);
      EXPECT_THAT(h.browser().opened, IsEmpty());
      EXPECT_THAT(h.http().requests(), IsEmpty());
      EXPECT_THAT(view(View::secondary).loads, IsEmpty());
      EXPECT_EQ(view(View::main).reloads, 0);
      EXPECT_EQ(storedOnDisk(prefs::token), "tok-1234");
      EXPECT_TRUE(h.logContains("Command signout ignored"));
    }
  }
}

// The counterpart of the test above. Protocol and host are compared without regard to letter case,
// an explicit port 443 counts as the https default, "/other/" shows that the path is free, and the
// last address has no path at all.
TEST_F(WebViewShell, PagesOfTheServiceOrTheSiteMaySendCommandsWhateverTheirPathOrLetterCase) {
  for (const std::string& page : {serviceUrl("interpreting/forum.php?module=1&lang=EN"), siteUrl("speaking/forum.php"),
                                  std::string("HTTPS://Service.Test:443/other/"), std::string("https://site.test")}) {
    h.browser().opened.clear();
    view(View::main).setCurrentUrl(page);
    view(View::main).sendCommand("pops://example.org/");
    EXPECT_THAT(h.browser().opened, ElementsAre("https://example.org/")) << page;
  }
}

// The page's own address carries the token in its query. The first check makes sure the line was
// written, so the search after it covers the line that matters.
TEST_F(WebViewShell, TheIgnoredCommandsLogLineHoldsNoToken) {
  view(View::main).setCurrentUrl("https://elsewhere.test/p?lang=EN&deviceid=d&token=tok-SECRET&userid=u9");
  view(View::main).sendCommand("signout://");
  EXPECT_TRUE(h.logContains("Command signout ignored"));
  for (auto& line : h.logTexts()) EXPECT_EQ(line.find("tok-SECRET"), std::string::npos) << line;
}

// ---- page events ---------------------------------------------------------------------------

TEST_F(WebViewShell, APageStartingShowsLoadingAndInTheSecondaryViewPausesTheVideo) {
  view(View::main).pageStarted(serviceUrl("menu.php"));
  EXPECT_TRUE(h.isOpen(at::loading));
  // May be null when nothing has used the video yet, which the check below accepts as "not
  // paused".
  auto* player = h.video().player("videoPlayer");
  EXPECT_TRUE(!player || std::count(player->calls.begin(), player->calls.end(), "pause") == 0)
      << "the main view leaves the video alone";
  // Starts the video so that a simulated player exists and has calls to look at.
  h.component<VideoPlayer>("videoPlayer").play();
  view(View::secondary).pageStarted(siteUrl("forum.php"));
  // Looked up again, since the first lookup may have returned null.
  player = h.video().player("videoPlayer");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->calls.back(), "pause");
  EXPECT_TRUE(h.isOpen(at::loading));
}

// No time is advanced after the page starts, so the hide must come within the event itself.
// Neither the loading panel nor the video may be touched, in the secondary view either.
TEST_F(WebViewShell, ALocalhostPlaceholderStartingIsHiddenAtOnceWithoutLoading) {
  for (View v : {View::main, View::secondary}) {
    std::size_t before = view(v).transitions.size();
    view(v).pageStarted("http://localhost/blank.html");
    EXPECT_THAT(transitionsSince(v, before), ElementsAre(hiddenAtOnce));
    EXPECT_FALSE(h.isOpen(at::loading));
  }
  // One line from each view.
  EXPECT_EQ(timesLogged("dummy html str"), 2);
  auto* player = h.video().player("videoPlayer");
  EXPECT_TRUE(!player || player->calls.empty());
}

// The cases fix the order of the rules as well as their results. Each finish is matched without
// advancing time, so the transition must be made inside the event.
TEST_F(WebViewShell, AFinishedPageIsShownByTheFirstRuleItsUrlMatches) {
  struct Case {
    View in;
    std::string url;
    Transition expected;
  };
  // These two are matched as whole addresses.
  const std::string signUp = serviceUrl("create_account.php"), forgot = serviceUrl("forgot_password.php");
  const std::vector<Case> cases{
      {View::main, signUp, {true, Fade::Yes, Edge::Bottom, 0.3}},
      {View::main, forgot, {true, Fade::Yes, Edge::Bottom, 0.3}},
      {View::main, signUp + "?lang=EN", {true, Fade::No, Edge::None, 0.2}},
      {View::main, serviceUrl("CREATE_ACCOUNT.PHP"), {true, Fade::No, Edge::None, 0.2}},
      {View::main, serviceUrl("menu.php?lang=EN&token=t"), {true, Fade::Yes, Edge::Right, 0.3}},
      {View::main, "http://localhost/menu.php", {true, Fade::Yes, Edge::Right, 0.3}},
      {View::main, "http://localhost/blank.html", hiddenAtOnce},
      {View::main, siteUrl("news.php?lang=EN"), {true, Fade::No, Edge::None, 0.2}},
      {View::secondary, signUp, {true, Fade::Yes, Edge::Bottom, 0.3}},
      {View::secondary, forgot, {true, Fade::Yes, Edge::Bottom, 0.3}},
      {View::secondary, serviceUrl("menu.php"), {true, Fade::Yes, Edge::Right, 0.3}},
      {View::secondary, "http://localhost:8080/x", hiddenAtOnce},
      {View::secondary, siteUrl("forum.php"), {true, Fade::Yes, Edge::None, 0.2}},
  };
  for (const Case& c : cases) {
    std::size_t before = view(c.in).transitions.size();
    view(c.in).pageFinished(200, c.url);
    EXPECT_THAT(transitionsSince(c.in, before), ElementsAre(c.expected)) << c.url << " in " << nameOf(c.in);
  }
  // From the two placeholder cases, one in each view. The localhost menu page adds none, having
  // matched the menu rule first.
  EXPECT_EQ(timesLogged("dummy html fin"), 2);
}

// A 404 page is shown like any other page of the site. Counting from 1 skips the hide made at
// set-up.
TEST_F(WebViewShell, TheStatusOfAFinishedPageIsNotLookedAt) {
  view(View::main).pageFinished(404, siteUrl("missing.php"));
  EXPECT_THAT(transitionsSince(View::main, 1), ElementsAre(Transition{true, Fade::No, Edge::None, 0.2}));
}

// The panel is still open 0.25 s after the finish and gone at 0.35 s. The localhost address shows
// that a page which is hidden on finishing lets the panel go as well.
TEST_F(WebViewShell, LoadingGoesAFifthOfASecondAndMoreAfterAnyPageFinishes) {
  for (std::string url : {serviceUrl("menu.php"), std::string("http://localhost/blank.html")}) {
    view(View::main).pageStarted(serviceUrl("menu.php"));
    ASSERT_TRUE(h.isOpen(at::loading));
    view(View::main).pageFinished(200, url);
    h.advance(0.25);
    EXPECT_TRUE(h.isOpen(at::loading)) << url;
    h.advance(0.1);
    EXPECT_FALSE(h.isOpen(at::loading)) << url;
  }
}

// The close command starts its 0.1 s wait, then the page finishes and is shown at once. The
// waiting hide still runs afterwards, so the list holds the show first and the hide second, and
// the view ends hidden.
TEST_F(WebViewShell, APageFinishingWhileAHideStepWaitsDoesNotCancelIt) {
  view(View::main).sendCommand("close://");
  h.frame();
  std::size_t before = view(View::main).transitions.size();
  view(View::main).pageFinished(200, siteUrl("news.php"));
  h.advance(0.2);
  EXPECT_THAT(transitionsSince(View::main, before),
              ElementsAre(Transition{true, Fade::No, Edge::None, 0.2}, Transition{false, Fade::Yes, Edge::Bottom, 0.2}));
}

TEST_F(WebViewShell, AFailedPageHidesItsViewShowsNoConnectionAndLetsLoadingGo) {
  for (View v : {View::main, View::secondary}) {
    SCOPED_TRACE(nameOf(v));
    // Dismisses the notice left by the first view's failure, so that finding it open below is the
    // second view's doing.
    h.component<Button>(at::noConnectionOK).click();
    view(v).pageStarted(siteUrl("news.php"));
    ASSERT_TRUE(h.isOpen(at::loading));
    std::size_t before = view(v).transitions.size();
    // The failing address carries a token. The loop at the end of the test checks that no log line
    // repeats it, although the error text itself is logged.
    view(v).pageFailed(-2, "Host not found", siteUrl("news.php?token=tok-SECRET"));
    EXPECT_THAT(transitionsSince(v, before), ElementsAre(hiddenAtOnce));
    EXPECT_TRUE(h.isOpen(at::noConnection));
    h.advance(0.35);
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_TRUE(h.logContains("Host not found"));
  }
  for (auto& line : h.logTexts()) EXPECT_EQ(line.find("tok-SECRET"), std::string::npos) << line;
}

// ---- pages opened from the sign-in panel ---------------------------------------------------

TEST_F(WebViewShell, SignUpAndForgotPasswordLoadTheirPageIntoTheMainViewAtFullScreen) {
  for (auto [button, page] : {std::pair{at::signUpButton, serviceUrl("create_account.php")},
                              std::pair{at::forgotPasswordButton, serviceUrl("forgot_password.php")}}) {
    view(View::main).frames.clear();
    view(View::main).loads.clear();
    h.tap(button);
    EXPECT_THAT(view(View::main).frames, ElementsAre(fullscreen()));
    // The exact address, with no query added. This matters because the rule for these two pages
    // compares the whole address.
    EXPECT_THAT(view(View::main).loads, ElementsAre(page));
    // Its own page finishing rises from the bottom; its close command lowers it again.
    std::size_t before = view(View::main).transitions.size();
    view(View::main).pageFinished(200, page);
    // "account" does not contain "menu", so the view leaves downwards. The 0.2 s below covers the
    // 0.1 s delay.
    view(View::main).sendCommand("close://account");
    h.advance(0.2);
    EXPECT_THAT(transitionsSince(View::main, before),
                ElementsAre(Transition{true, Fade::Yes, Edge::Bottom, 0.3}, Transition{false, Fade::Yes, Edge::Bottom, 0.2}));
  }
}

}  // namespace
}  // namespace rehearse::test
