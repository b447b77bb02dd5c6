// The module's documents, its panels and pages, the link tables, the web views' messages, the
// pre-VR panel and the back button with its guard.
#include "core/prefs_store.h"
#include "engine/video_player.h"
#include "speaking/ps_pre_vr_events.h"
#include "speaking_fixture.h"

namespace rehearse::test {
namespace {

using testing::ElementsAre;

// Each test starts with the three documents' answers scripted but the app not yet launched, so a
// test can still script a bad answer over them.
class Navigation : public SpeakingTest {
 protected:
  void SetUp() override {
    SpeakingTest::SetUp();
    // The documents are requested as soon as the app starts, so their answers have to be in place
    // before a test launches it.
    scriptDocuments();
  }
};

TEST_F(Navigation, TheThreeDocumentsAreAskedForTogetherAtStart) {
  launch();
  std::vector<double> times;
  for (const std::string& url : {catalogueUrl, questionnaireUrl, surveyUrl}) {
    auto sent = h.http().requestsTo(url);
    // Exactly one request per document. This stops the test on failure, because the next line
    // reads sent[0].
    ASSERT_EQ(sent.size(), 1u) << url;
    times.push_back(sent[0].time);
  }
  // The simulated clock gives requests sent in one frame the same time, so exact equality holds.
  // Documents fetched one after another would show later times.
  EXPECT_EQ(times[0], times[1]);
  EXPECT_EQ(times[1], times[2]);
  settle();
  EXPECT_TRUE(events().contentJson.exists());
  EXPECT_TRUE(events().questionnaireJson.exists());
  EXPECT_TRUE(events().surveyJson.exists());
  EXPECT_FALSE(h.isOpen(at::speaking)) << "hidden until the landing panel opens it";
}

TEST_F(Navigation, EachPageTabLoadsItsModulePageWithTheIdentityOverTheModuleRectangle) {
  // The title is a path below the panel. The url is the whole address expected, identity included.
  struct Case {
    int module, tab;
    std::string panel, title, menuPicture, url;
  };
  // The first three differ only in the page and its m value: module 3 with tab 4 must load ex.php
  // with m=3, and tab 5 res.php with m=3.
  const Case cases[] = {
      {1, 2, at::psLearning, "/PSLCModuleTitle", "EN/PSMenu2", pagesBase + "lc.php?m=1" + identitySuffix},
      {3, 4, at::psExercise, "/PSEXModuleTitle", "EN/PSMenu4", pagesBase + "ex.php?m=3" + identitySuffix},
      {3, 5, at::psResource, "/PSResModuleTitle", "EN/PSMenu5", pagesBase + "res.php?m=3" + identitySuffix},
      // No learning content: the no-content page, whose own lang comes before the identity's.
      {2, 2, at::psLearning, "/PSLCModuleTitle", "EN/PSMenu2",
       pagesBase + "nocontent.php?lang=EN&page=content" + identitySuffix},
  };
  openTheModule();
  // Every pass has to end on the landing panel, where the next one taps btnTOC. The three backs at
  // the end undo the three steps in: page to module, module to table of contents, contents to
  // landing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    tapAndWait(at::psEntry("btnTOC"));
    tapAndWait(at::psModuleButton(c.module));
    EXPECT_EQ(picture(at::ps + "/panelModule/PSModuleTitle"), "EN/PSTitleM" + std::to_string(c.module));
    // The menu picture is back at PSMenu0 whenever a module opens, so the check after the tab
    // proves that the tab itself changed it.
    EXPECT_EQ(picture(at::psMenu), "EN/PSMenu0");
    tapAndWait(at::psTab(c.tab));
    EXPECT_TRUE(h.isOpen(c.panel));
    EXPECT_FALSE(h.isOpen(at::psModule));
    EXPECT_EQ(lastLoad(), c.url);
    // The last frame given to the view must be the reference rectangle, which keeps the page
    // inside the module's layout.
    EXPECT_EQ(view().frames.back(), rectOf(at::ps + "/PSLCWebviewRefRect"));
    EXPECT_EQ(picture(c.panel + c.title), "EN/PSTitleM" + std::to_string(c.module));
    EXPECT_EQ(picture(at::psMenu), c.menuPicture);
    tapAndWait(at::psBack);
    EXPECT_TRUE(h.isOpen(at::psModule));
    EXPECT_FALSE(h.isOpen(c.panel));
    tapAndWait(at::psBack);
    EXPECT_TRUE(h.isOpen(at::psTOC));
    tapAndWait(at::psBack);
    EXPECT_TRUE(h.isOpen(at::psLanding));
  }
}

TEST_F(Navigation, ATabHidesThePageAndStopsTheLectureBeforeItOpensItsOwn) {
  openModule(1);
  tapAndWait(at::psTab(3));
  // Moves the slider off zero, so that finding it at 0 after the tab change shows a real reset.
  h.component<Slider>(at::psSlider).setValue(0.4f);
  tapAndWait(at::psTab(2));
  auto& calls = h.video().player("videoPlayer")->calls;
  // Only the last two calls count, since the player was already used when the lecture opened. The
  // order matters too: stop first, then go back to frame 0.
  EXPECT_THAT(std::vector<std::string>(calls.end() - 2, calls.end()), ElementsAre("stop", "frame:0"));
  EXPECT_EQ(h.component<Slider>(at::psSlider).value, 0);
  EXPECT_FALSE(h.isOpen(at::psLecture));
  // Tab 1 opens no page. It leads back to the table of contents, which hides the menu and resets
  // its picture for the next module.
  tapAndWait(at::psTab(1));
  EXPECT_TRUE(h.isOpen(at::psTOC));
  EXPECT_FALSE(h.isOpen(at::psMenu));
  EXPECT_EQ(picture(at::psMenu), "EN/PSMenu0");
}

TEST_F(Navigation, LinksLeaveTheAppOrOpenFullScreenWithTheIdentity) {
  // Exactly one of browser and page is filled. An empty browser means that the link must open in
  // the full-screen view.
  struct Case {
    std::string entry, button, browser, page;
  };
  // The identity goes only to pages shown inside the app. It is appended with identitySuffix where
  // the link already has a query (q3.php?f=3) and with identityQuery where it has none (s1).
  const Case cases[] = {
      {"btnQuestionnaire", at::psQuestionnaire + "/questionnaireContent/btnLink1", "https://forms.test/q1", ""},
      {"btnQuestionnaire", at::psQuestionnaire + "/questionnaireContent/btnLink2", "http://forms.test/q2", ""},
      {"btnQuestionnaire", at::psQuestionnaire + "/questionnaireContent/btnLink3", "",
       "https://forms.test/q3.php?f=3" + identitySuffix},
      {"btnSurvey", at::psSurvey + "/surveyContent/btnLink1", "", "https://forms.test/s1" + identityQuery},
  };
  openTheModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Both lists grow over the whole run, so they are emptied for each case. Otherwise the
    // single-element matches below would also see the earlier links.
    h.browser().opened.clear();
    view().loads.clear();
    tapAndWait(at::psEntry(c.entry));
    // A plain tap, with no time passing: the browser or the view must have been called by the time
    // it returns.
    h.tap(c.button);
    if (c.browser.empty()) {
      EXPECT_TRUE(h.browser().opened.empty());
      EXPECT_THAT(view().loads, ElementsAre(c.page));
      EXPECT_EQ(view().frames.back(), rectOf("Canvas/fullscreenWebviewRefRect"));
    } else {
      EXPECT_THAT(h.browser().opened, ElementsAre(c.browser));
      EXPECT_TRUE(view().loads.empty());
    }
    // One back returns to the landing panel from both kinds of link, so the next case can tap its
    // entry there.
    tapAndWait(at::psBack);
    EXPECT_TRUE(h.isOpen(at::psLanding));
  }
}

TEST_F(Navigation, ALinkKeyTheTableLacksOnlyLogs) {
  openTheModule();
  tapAndWait(at::psEntry("btnSurvey"));
  // The survey's second button looks up the key s2, which the scripted survey document does not
  // have. Neither the browser nor the view may be called with an empty address.
  h.tap(at::psSurvey + "/surveyContent/btnLink2");
  EXPECT_TRUE(h.browser().opened.empty());
  EXPECT_TRUE(view().loads.empty());
  EXPECT_TRUE(h.logged("No link for s2"));
}

TEST_F(Navigation, TheVRPracticeAndForumPagesLoadFromTheSiteAndGuardTheBackButtonFor2s) {
  struct Case {
    std::string entry, panel, page;
  };
  const Case cases[] = {
      {"btnVRPractice", at::psVRPractice, siteUrl("speaking/vr_landing.php" + identityQuery)},
      {"btnForum", at::psForum, siteUrl("speaking/forum.php" + identityQuery)},
  };
  openTheModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Time is advanced by hand from here on instead of with tapAndWait, because the checks depend
    // on how much of the 2 s guard has passed.
    h.tap(at::psEntry(c.entry));
    h.advance(0.5);
    EXPECT_TRUE(h.isOpen(c.panel));
    EXPECT_FALSE(h.isOpen(at::psLanding));
    EXPECT_EQ(lastLoad(), c.page);
    EXPECT_EQ(view().frames.back(), rectOf(at::ps + "/PSVRWebviewRefRect"));
    h.tap(at::psBack);
    h.advance(0.5);
    EXPECT_TRUE(h.isOpen(c.panel)) << "the guard from opening the page";
    // The page was opened 0.5 + 0.5 + 1.1 = 2.1 s ago, just past the guard. The refused tap came
    // only 1.6 s ago, so this also shows that a refused back does not start the 2 s again.
    h.advance(1.1);
    h.tap(at::psBack);
    EXPECT_TRUE(lastTransitionIs(view(), false, Fade::No));
    h.advance(0.5);
    EXPECT_TRUE(h.isOpen(at::psLanding));
    EXPECT_FALSE(h.isOpen(c.panel));
    h.tap(at::psBack);
    h.advance(0.5);
    EXPECT_TRUE(h.isOpen(at::psLanding)) << "a second back within 2 s does nothing";
    // Brings the time since the back that worked to 0.5 + 0.5 + 1.6 = 2.6 s, so its guard is over
    // before the next case, or before the final back below.
    h.advance(1.6);
  }
  h.tap(at::psBack);
  settle();
  EXPECT_FALSE(h.isOpen(at::speaking)) << "back on the landing page leaves the module";
  EXPECT_TRUE(h.isOpen(at::landing));
}

TEST_F(Navigation, TheForumMessageOpensTheForumFromEitherView) {
  // The message may arrive from either view, and the outcome must be the same: the second view
  // hidden without a fade and the forum page loaded.
  for (const std::string& name : {"webview", "webview2"}) {
    SCOPED_TRACE(name);
    // A new start for each view, so that the forum opened in the first pass cannot satisfy the
    // checks of the second.
    restart();
    h.tap(at::speakingTile);
    settle();
    tapAndWait(at::psEntry("btnVRPractice"));
    SimWebView& source = h.webView(name);
    source.setCurrentUrl(siteUrl("speaking/vr_landing.php"));
    ASSERT_TRUE(source.sendCommand("forum://open"));
    EXPECT_TRUE(lastTransitionIs(view2(), false, Fade::No));
    settle();
    EXPECT_TRUE(h.isOpen(at::psForum));
    EXPECT_FALSE(h.isOpen(at::psVRPractice));
    EXPECT_EQ(lastLoad(), siteUrl("speaking/forum.php" + identityQuery));
  }
}

TEST_F(Navigation, OnlyACreateFromAServicePageStartsAPractice) {
  struct Case {
    std::string what, page, command;
  };
  // Each case gets one half right: the first has a service page but the path "open", the second
  // has "create" but a foreign page. Both halves are needed to start a practice.
  const Case cases[] = {
      {"another path", siteUrl("speaking/vr_landing.php"), "practice://open?recordid=7"},
      {"another site", "https://elsewhere.test/page", "practice://create?recordid=7"},
  };
  openVRPractice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view().setCurrentUrl(c.page);
    // The command is still taken as the app's own, hence true, even though nothing may come of it.
    ASSERT_TRUE(view().sendCommand(c.command));
    // Long enough to notice a wrong start, as a valid create has the pre-VR panel open within 0.1
    // s.
    h.advance(0.5);
    EXPECT_FALSE(h.isOpen(at::psPreVR));
    EXPECT_TRUE(h.http().requestsTo(serviceUrl("api/get_speak_vr_practice_record.php?recordid=7" +
                                               identitySuffix)).empty());
  }
}

TEST_F(Navigation, ThePreVRPanelHidesBothViewsAndItsBackShowsThePageAgain) {
  // With the record refused no slides are fetched, so only the panel and the views are in play.
  h.http().replyPrefix(serviceUrl("api/get_speak_vr_practice_record.php"), SimReply::withStatus(500, ""));
  openVRPractice();
  EXPECT_FALSE(h.isOpen(at::psPreVR)) << "hidden from the start";
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
  EXPECT_TRUE(h.logged("xxxx7"));
  EXPECT_TRUE(events().btnBackDisabled);
  h.advance(0.1);
  EXPECT_TRUE(h.isOpen(at::psPreVR));
  // Counted once the panel is already open: the views are hidden a moment after it, within the
  // next 0.2 s, and not together with it.
  std::size_t before = view2().transitions.size();
  h.advance(0.2);
  ASSERT_GT(view2().transitions.size(), before);
  EXPECT_TRUE(lastTransitionIs(view2(), false, Fade::Yes));
  EXPECT_TRUE(lastTransitionIs(view(), false, Fade::Yes));
  EXPECT_EQ(h.component<UIAnimation>(at::psPreVR).fadeOutTime, 0.3f);

  // Longer than the 2 s guard of an opened page, so a timer running here would have released the
  // back button.
  h.advance(3);
  EXPECT_TRUE(events().btnBackDisabled) << "no timer while the panel is up";
  // Closing frees the back button and shows the page at once, without a fade. The panel itself is
  // gone only after the wait.
  h.tap(at::psClosePreVR);
  EXPECT_FALSE(events().btnBackDisabled);
  EXPECT_TRUE(lastTransitionIs(view(), true, Fade::No));
  settle();
  EXPECT_FALSE(h.isOpen(at::psPreVR));
  EXPECT_TRUE(h.isOpen(at::psVRPractice));
}

TEST_F(Navigation, TheFirstBackAfterReturningFromVROnlyStartsTheTimer) {
  h.http().replyPrefix(serviceUrl("api/get_speak_vr_practice_record.php"), SimReply::withStatus(500, ""));
  openVRPractice();
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
  h.advance(3);
  // The VR scene took the panel away and has been left by its close button.
  h.component<PSPreVREvents>("EventSystem").startMoveOut();
  // The quit action in the preferences is how the page learns that the VR scene was left. Writing
  // it here stands for the scene, which this test does not load.
  services.prefs.setString(prefs::PSVRQuitAction, "QUIT");
  settle();
  EXPECT_TRUE(lastTransitionIs(view(), true, Fade::Yes)) << "the page is shown again";

  h.tap(at::psBack);
  settle();
  EXPECT_TRUE(h.isOpen(at::psVRPractice)) << "the first back only starts the timer";
  // Together with the wait above this outlasts the timer that the first back started, so the
  // second back is accepted.
  h.advance(1.6);
  EXPECT_FALSE(events().btnBackDisabled);
  h.tap(at::psBack);
  settle();
  EXPECT_TRUE(h.isOpen(at::psLanding));
  EXPECT_FALSE(h.isOpen(at::psVRPractice));
}

TEST_F(Navigation, StartVRTurnsAndHidesThePanelBeforeTheLoadOnAndroidAndAfterItElsewhere) {
  struct Case {
    PlatformKind kind;
    bool turnedBeforeTheLoad;
  };
  const Case cases[] = {{PlatformKind::Android, true}, {PlatformKind::Other, false}};
  h.http().replyPrefix(serviceUrl("api/get_speak_vr_practice_record.php"),
                       SimReply::ok(R"({"resourcesBaseURL":"https://media.test/","galleries":[{"ID":7,)"
                                    R"("numberOfPages":1,"path":"p","extension":"jpg","esttime":"5"}]})"));
  // The only slide fails to load, which does not block the start: the tap below still brings up
  // the VR scene.
  h.http().replyPrefix("https://media.test/", SimReply::withStatus(404, ""));
  openVRPractice();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // The platform changes while the app is running, so it has to be looked up at each start and
    // not remembered from launch.
    h.device().kind = c.kind;
    h.device().granted.insert("android.permission.RECORD_AUDIO");
    ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
    settle();
    h.tap(at::psStartVR);
    ASSERT_EQ(h.runtime().scene("PSVRScene"), nullptr) << "loads at the end of the frame";
    // Both sides are booleans: on Android the screen must already be turned, elsewhere it must not
    // be. The second pass therefore also needs the screen turned back after the first VR scene was
    // left.
    EXPECT_EQ(h.device().screen == ScreenOrientation::LandscapeLeft, c.turnedBeforeTheLoad);
    h.frame();
    h.frame();
    ASSERT_NE(h.runtime().scene("PSVRScene"), nullptr);
    EXPECT_EQ(h.device().screen, ScreenOrientation::LandscapeLeft);
    settle();
    EXPECT_FALSE(h.isOpen(at::psPreVR));
    // The viewer's close button leaves the scene; the page comes back.
    h.xr().pressClose();
    settle();
    EXPECT_EQ(h.runtime().scene("PSVRScene"), nullptr);
    EXPECT_TRUE(lastTransitionIs(view(), true, Fade::Yes));
    // The quit action is used up on return. Left in place, it would look like another return from
    // the VR scene.
    EXPECT_EQ(services.prefs.getString(prefs::PSVRQuitAction), "");
    h.advance(2.1);
  }
}

TEST_F(Navigation, WithoutTheCatalogueTheModulePagesSayWhyAndOpeningTheModuleAsksAgain) {
  // Only the first answer is bad. After it the good one scripted in SetUp applies again, which is
  // what the second request receives.
  h.http().replyOnce(catalogueUrl, SimReply::withStatus(500, "down"));
  h.http().replyOnce(surveyUrl, SimReply::connectionFailure("no route"));
  launch();
  settle();
  EXPECT_FALSE(events().contentJson.exists());
  // Opening the module asks again only for what is missing: the catalogue and the survey reach two
  // requests, the questionnaire stays at one.
  h.tap(at::speakingTile);
  settle();
  EXPECT_EQ(h.http().requestsTo(catalogueUrl).size(), 2u) << "asked again on opening the module";
  EXPECT_EQ(h.http().requestsTo(surveyUrl).size(), 2u);
  EXPECT_EQ(h.http().requestsTo(questionnaireUrl).size(), 1u) << "that one came";
  EXPECT_TRUE(events().contentJson.exists()) << "the second answer was good";

  // Unlike replyOnce, this replaces the standing answer, so the request at launch and the one on
  // opening the module both fail.
  h.http().reply(catalogueUrl, SimReply::withStatus(500, "down"));
  restart();
  h.tap(at::speakingTile);
  settle();
  tapAndWait(at::psEntry("btnTOC"));
  tapAndWait(at::psModuleButton(1));
  EXPECT_TRUE(h.isOpen(at::psNoCatalogue));
  EXPECT_EQ(h.component<Text>(at::psNoCatalogue).text,
            "The course content could not be loaded. Check your connection and open the module again.");
  view().loads.clear();
  tapAndWait(at::psTab(2));
  EXPECT_TRUE(view().loads.empty()) << "no broken page";
  EXPECT_TRUE(h.isOpen(at::psNoCatalogue));
  // The notice belongs to the module pages, so going back to the table of contents takes it away.
  tapAndWait(at::psTab(1));
  EXPECT_FALSE(h.isOpen(at::psNoCatalogue));
}

TEST_F(Navigation, TheFirstPortraitLayoutScalesTheScrollViewsAndTheMenuOnce) {
  // load returns an error text, and an empty one means that the scene came up.
  ASSERT_EQ(h.load("HomeScene"), "");
  // The size is set before the first frame, because that frame does the layout and it is not
  // repeated later.
  h.component<Canvas>("Canvas").pixelWidth = 642;
  h.component<Canvas>("Canvas").pixelHeight = 1394;
  h.frame();
  auto& landing = h.component<RectTransform>(at::psLanding + "/landingScrollView");
  auto& menu = h.component<RectTransform>(at::psMenu);
  auto& image = h.component<RectTransform>(at::psEntries);
  EXPECT_TRUE(events().UIIsSet);
  EXPECT_FLOAT_EQ(landing.anchoredPosition.y, -150);
  EXPECT_FLOAT_EQ(landing.sizeDelta.x, 642);
  // The scroll view starts 150 below the top and fills the rest: 1394 - 150 = 1244.
  EXPECT_FLOAT_EQ(landing.sizeDelta.y, 1394 - 150);
  EXPECT_FLOAT_EQ(image.sizeDelta.x, 550);
  EXPECT_EQ(h.component<RectTransform>(at::psLanding + "/landingScrollView/landingScrollContentView").sizeDelta,
            image.sizeDelta);
  EXPECT_FLOAT_EQ(menu.sizeDelta.x, 642);
  EXPECT_FLOAT_EQ(menu.sizeDelta.y, 120);
  // Scaling that ran again on later frames would change the width a second time, so it must still
  // be 550 after the wait.
  settle();
  EXPECT_FLOAT_EQ(image.sizeDelta.x, 550) << "once";
}

}  // namespace
}  // namespace rehearse::test
