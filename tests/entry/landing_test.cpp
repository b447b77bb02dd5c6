// The landing panel: the profile that greets the user and proves the stored token, the pictures
// the service supplies, the module entries, the menu and news pages, and sign-out.
#include <stb_image_write.h>

#include "engine/video_player.h"
#include "entry/landing_events.h"
#include "entry_fixture.h"
#include "runtime/sim/sim_media.h"
#include "tests/core/test_images.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;

// A picture of the given width, as the service would send it.
Bytes pngOfWidth(int width) {
  // Two rows of four-byte pixels, all alike. Tests tell pictures apart by width alone, so that is
  // the one thing that varies.
  std::vector<std::uint8_t> pixels(std::size_t(width) * 2 * 4, 200);
  Bytes out;
  // The writer takes a plain function pointer, so the lambda cannot capture; the output buffer
  // reaches it through the context argument, and each chunk is appended to what is already there.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
      },
      &out, width, 2, 4, pixels.data(), width * 4);
  return out;
}

// The same two addresses are the defaults of profileReply, so a test that leaves them out still
// has these pictures requested.
const std::string avatarUrl = "https://cdn.test/ada.png";
const std::string newsPictureUrl = "https://cdn.test/news.png";

class Landing : public EntryTest {
 protected:
  void SetUp() override {
    h.device().deviceId = "dev-1";
    // The session is stored but the app is not launched here, because the profile is requested at
    // launch and a test must script its reply first.
    storeSession("tok-1234", "u9");
  }
  // Launches with the stored session: the landing panel opens at once.
  void launchSignedIn() {
    launch();
    settle();
  }
  Image& avatar() { return h.component<Image>(at::avatar); }
  Image& messagePicture() { return h.component<Image>(at::messageButton); }
  std::string greeting() { return h.component<Text>(at::greetings).text; }
  // Zero stands for no texture, so a missing picture fails a comparison instead of crashing the
  // test.
  int widthOf(Image& image) { return image.assignedTexture() ? image.assignedTexture()->width : 0; }
};

TEST_F(Landing, AsksForTheProfileWithTokenDeviceIdAndUserIdInOrder) {
  launchSignedIn();
  auto sent = h.http().requestsTo(profileUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_THAT(sent[0].request.fields,
              ElementsAre(FormField{"token", "tok-1234"}, FormField{"deviceid", "dev-1"}, FormField{"userid", "u9"}));
}

TEST_F(Landing, AnAcceptedProfileGreetsByNameAndShowsBothPicturesFromTheirUrls) {
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok", "Ada Lovelace", avatarUrl, newsPictureUrl)));
  h.http().reply(avatarUrl, SimReply::bytes(pngOfWidth(3)));
  // The news picture comes later than the avatar, yet within the half second that launchSignedIn
  // waits.
  h.http().reply(newsPictureUrl, SimReply::bytes(pngOfWidth(5), 0.2));
  launchSignedIn();
  EXPECT_EQ(greeting(), "Hi Ada Lovelace");
  EXPECT_EQ(widthOf(avatar()), 3);
  EXPECT_EQ(widthOf(messagePicture()), 5);
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_FALSE(h.isOpen(at::loading));
}

TEST_F(Landing, APictureThatFailsKeepsThePreviousOneAndTheOtherStillLoads) {
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok", "Ada", avatarUrl, newsPictureUrl)));
  h.http().reply(avatarUrl, SimReply::bytes(pngOfWidth(3)));
  h.http().reply(newsPictureUrl, SimReply::bytes(pngOfWidth(5)));
  launchSignedIn();
  ASSERT_EQ(widthOf(avatar()), 3);

  struct Case {
    SimReply avatarReply;
    std::string why;
  };
  // Grows by one each round, to 6, 7 and 8, so a matching width proves that this round's picture
  // was loaded and not one left from before.
  int newsWidth = 5;
  for (const Case& c : {Case{SimReply::withStatus(404, "missing"), "HTTP error"},
                        Case{SimReply::ok("not a picture"), "does not decode"},
                        Case{SimReply::connectionFailure("Connection reset"), "no reply"}}) {
    // A one-time reply goes ahead of the standing one set at the top, which remains for later
    // requests.
    h.http().replyOnce(avatarUrl, c.avatarReply);
    h.http().replyOnce(newsPictureUrl, SimReply::bytes(pngOfWidth(++newsWidth)));
    // Opens the panel again, which fetches the profile and both pictures anew without restarting
    // the app.
    h.component<LandingEvents>("EventSystem").startMoveIn();
    settle();
    EXPECT_EQ(widthOf(avatar()), 3) << c.why;
    EXPECT_EQ(widthOf(messagePicture()), newsWidth) << c.why;
  }
  EXPECT_TRUE(h.logged("Connection reset"));
}

// A hostile profile: its picture declares 16000 x 16000 pixels, over a gigabyte decoded.
TEST_F(Landing, APictureBombIsRefusedOnItsHeaderAndTheDefaultAvatarStays) {
  // The delay holds back the profile until launch() has returned, so the avatar that came with the
  // scene can be noted before any picture is requested.
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok", "Ada", avatarUrl, newsPictureUrl), 0.2));
  h.http().reply(avatarUrl, SimReply::bytes(test::pngDeclaring(16000, 16000)));
  h.http().reply(newsPictureUrl, SimReply::bytes(pngOfWidth(5)));
  launch();
  const TexturePtr sceneAvatar = avatar().assignedTexture();
  settle();
  // Compares the texture itself, not its width: the scene's own picture must still be the one
  // assigned.
  EXPECT_EQ(avatar().assignedTexture(), sceneAvatar);
  EXPECT_EQ(widthOf(messagePicture()), 5);
  EXPECT_EQ(greeting(), "Hi Ada");
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_FALSE(h.isOpen(at::loading));
  auto lines = h.logTexts();
  // Exactly one refusal, so the news picture was decoded without such a line.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("not decoded") != std::string::npos; }),
            1);
  EXPECT_TRUE(h.logContains(avatarUrl + " declares 16000 x 16000 pixels"));
}

TEST_F(Landing, AProfileWithoutReplyOnlyLogsAndLeavesTheLandingPanelAsItWas) {
  h.http().reply(profileUrl, SimReply::connectionFailure("Network is unreachable"));
  launchSignedIn();
  EXPECT_TRUE(h.logged("Network is unreachable"));
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_EQ(greeting(), "Hi") << "the scene's greeting";
  // Beyond the three seconds after which a refused token signs the user out, so a wrongly started
  // sign-out would have shown by now.
  h.advance(4);
  EXPECT_TRUE(h.isOpen(at::landing)) << "no sign-out without a refusal";
  EXPECT_EQ(storedOnDisk(prefs::token), "tok-1234");
}

TEST_F(Landing, ARefusedTokenShowsLoadingForThreeSecondsThenSignsOutKeepingTheUserId) {
  launch();
  // The accepted status is matched with its case: "OK" is refused just like a plain error, and
  // only "ok" counts.
  for (std::string refusal : {"invalid token", "OK"}) {
    SCOPED_TRACE(refusal);
    // Needed each round, because the sign-out at the end of the previous one cleared the token.
    storeSession("tok-1234", "u9");
    // After the module catalogues' replies, which hide the loading panel the two share.
    h.http().reply(profileUrl, SimReply::ok(profileReply(refusal), 0.05));
    restart();
    settle();
    EXPECT_TRUE(h.isOpen(at::landing));
    EXPECT_TRUE(h.isOpen(at::loading));
    // Leaving single frames aside, the refusal arrives at 0.05 s and the sign-out is due near 3.05
    // s. The half second of settle() plus 2.4 makes 2.9 s, just before it; the next 0.2 leads to
    // 3.1 s, just after.
    h.advance(2.4);
    EXPECT_TRUE(h.isOpen(at::loading));
    EXPECT_TRUE(h.isOpen(at::landing));
    EXPECT_EQ(storedOnDisk(prefs::token), "tok-1234");
    h.advance(0.2);
    // Lets the panel animations finish; until then a closing panel still counts as open.
    settle();
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_TRUE(h.isOpen(at::signInPanel));
    EXPECT_FALSE(h.isOpen(at::landing));
    EXPECT_EQ(storedOnDisk(prefs::token), "");
    EXPECT_EQ(storedOnDisk(prefs::userid), "u9");
  }
}

TEST_F(Landing, TheSignOutButtonClearsTheTokenKeepsTheUserIdAndBringsBackSignIn) {
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
  launchSignedIn();
  h.tap(at::signOutButton);
  settle();
  EXPECT_EQ(storedOnDisk(prefs::token), "");
  EXPECT_EQ(storedOnDisk(prefs::userid), "u9");
  EXPECT_TRUE(h.isOpen(at::signInPanel));
  EXPECT_FALSE(h.isOpen(at::landing));
  // The next sign-in overwrites the old user id.
  signInAs("tok-5678", "u10");
  EXPECT_EQ(storedOnDisk(prefs::userid), "u10");
  EXPECT_TRUE(h.isOpen(at::landing));
}

TEST_F(Landing, MenuAndNewsOpenAtFullScreenInEnglishWithTheIdentityWhateverTheStoredLanguage) {
  // A stored language other than English, so that "lang=EN" in the addresses cannot have come from
  // the settings.
  services.prefs.setString(prefs::language, "TC");
  launchSignedIn();
  SimWebView& view = h.webView("webview");
  const std::string identity = "lang=EN&deviceid=dev-1&token=tok-1234&userid=u9";
  h.tap(at::menuButton);
  // Tapped while the menu page is showing: the same view then loads the news, hence two loads and
  // two frames. The menu comes from the service address, the news from the site address.
  h.tap(at::messageButton);
  EXPECT_THAT(view.loads, ElementsAre(serviceUrl("menu.php?" + identity), siteUrl("news.php?" + identity)));
  Rect fullscreen = h.component<RectTransform>("Canvas/fullscreenWebviewRefRect").rect();
  EXPECT_THAT(view.frames, ElementsAre(fullscreen, fullscreen));
}

TEST_F(Landing, EachModuleTileOpensItsModuleOnItsFirstPageWhateverWasOpenBefore) {
  struct Case {
    std::string tile, module, firstPage;
    std::vector<std::string> closed;
  };
  const std::vector<Case> cases{
      {at::interpretingTile, at::interpreting, "panelTOC",
       {"panelModule", "panelPractice", "panelLearningContent", "panelVideoLecture", "panelQuestionnaire",
        "panelSurvey", "panelForum", "mainMenu"}},
      {at::speakingTile, at::speaking, "panelPSLanding",
       {"panelTOC", "panelModule", "mainMenu", "panelQuestionnaire", "panelSurvey", "panelVRPractice"}},
  };
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    restart();
    settle();
    // As the module was when it was last left.
    for (auto& panel : c.closed) h.object(c.module + "/" + panel).setActive(true);
    h.object(c.module + "/" + c.firstPage).setActive(false);
    // Started so that the final "stop" has something to end and must come from opening the module.
    h.component<VideoPlayer>("videoPlayer").play();

    h.tap(c.tile);
    settle();
    EXPECT_FALSE(h.isOpen(at::landing));
    EXPECT_TRUE(h.isOpen(c.module));
    EXPECT_TRUE(h.isOpen(c.module + "/" + c.firstPage));
    for (auto& panel : c.closed) EXPECT_FALSE(h.isOpen(c.module + "/" + panel)) << panel;
    EXPECT_EQ(h.video().player("videoPlayer")->calls.back(), "stop");
  }
}

TEST_F(Landing, ComingBackFromAModuleAsksForTheProfileAgainAndRefreshesTheGreeting) {
  // Queued in order: the first greets at launch, the second answers the request made on return,
  // and the different name shows which of them was used.
  h.http().replyOnce(profileUrl, SimReply::ok(profileReply("ok", "Ada")));
  h.http().replyOnce(profileUrl, SimReply::ok(profileReply("ok", "Ada L.")));
  launchSignedIn();
  ASSERT_EQ(greeting(), "Hi Ada");
  h.tap(at::interpretingTile);
  settle();
  h.tap(at::interpreting + "/topBar/btnBack");
  settle();
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_FALSE(h.isOpen(at::interpreting));
  // One request at launch and one on return, so entering the module asks for none.
  EXPECT_EQ(h.http().requestsTo(profileUrl).size(), 2u);
  EXPECT_EQ(greeting(), "Hi Ada L.");
}

}  // namespace
}  // namespace rehearse::test
