// The module's language and its pictures, and the one-time layout pass.
#include "entry/home_events.h"
#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

// Drives the interpreting scene by taps and direct InterpretingEvents calls, then reads picture
// names, texts, stored preferences and rectangles back from it. The language tests share a set-up
// that ends on the table of contents, so a change can be seen there and in panels that are still
// closed. The layout tests load the scene themselves, because canvas size and orientation must be
// in place before the layout pass runs. That pass multiplies design sizes by canvas ratios, so the
// expected rectangles are arithmetic on the chosen canvas.
class Language : public InterpretingTest {
 protected:
  // The replies are registered before the launch, since the catalogue is fetched on the way to the
  // landing panel.
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    openTheModule();
  }
};

TEST_F(Language, TheSelectorOnTheTableOfContentsChangesItsPicturesAtOnceAndIsStored) {
  struct Case {
    std::string button, lang;
  };
  // English comes last because the module starts in English: only after the other two is it a real
  // change.
  for (const Case& c :
       {Case{"btnTraditional", "TC"}, Case{"btnSimplified", "SC"}, Case{"btnEnglish", "EN"}}) {
    SCOPED_TRACE(c.lang);
    h.tap(at::languageSelector + "/" + c.button);
    EXPECT_EQ(picture(at::languageSelector), c.lang + "/TOCLang");
    EXPECT_EQ(picture(at::moduleList), c.lang + "/interpretingModules");
    EXPECT_EQ(picture(at::topBarPicture), c.lang + "/interpretingTopBar");
    EXPECT_EQ(picture(at::back), c.lang + "/buttons/btn_back_on") << "the word on Back is the language's";
    EXPECT_EQ(picture(at::menu), c.lang + "/interpretingMenu0");
    EXPECT_EQ(picture(at::learning + "/titleLC"), c.lang + "/TitleLearningContent");
    EXPECT_EQ(storedOnDisk(prefs::language), c.lang);
  }
}

TEST_F(Language, PicturesOtherStepsSetAndThePagesFollowTheNextTimeThoseStepsRun) {
  tapAndWait(at::moduleButton(2));
  events().changeLanguage("SC");
  EXPECT_EQ(picture(at::moduleTitle), "EN/interpretingTitleM2")
      << "set by goModule, not by the change";
  tapAndWait(at::bottomMenu(2));
  EXPECT_EQ(picture(at::learning + "/LCModuleTitle"), "SC/interpretingTitleM2");
  EXPECT_EQ(picture(at::menu), "SC/interpretingMenu2");
  // Written out because identitySuffix is fixed to lang=EN; the page must carry the language in
  // force when it loads.
  EXPECT_EQ(lastLoad(),
            pagesBase + "page.php?m2-content&lang=SC&deviceid=dev-1&token=tok-1234&userid=u9");
}

TEST_F(Language, TheNoRecordingTextAndTheSpeedPicturesFollowTheLanguage) {
  // The saved-recordings and player panels are not in the scene yet; their elements are.
  Object& holder = h.object("Canvas").createChild("laterPanels");
  Text& message = holder.addComponent<Text>();
  Image& speed = holder.addComponent<Image>();
  events().noSavedRecordingMsg = &message;
  events().VLBtnNormalSpeed = &speed;
  struct Case {
    std::string lang, text;
  };
  // FR is a code without a wording of its own: the message falls back to simplified Chinese, while
  // the picture name still takes the code as given, btn_speed_2_on_FR.
  for (const Case& c :
       {Case{"EN", "There is no recording for this exercise"}, Case{"TC", "這個練習未有錄音"},
        Case{"SC", "这个练习未有录音"}, Case{"FR", "这个练习未有录音"}}) {
    events().changeLanguage(c.lang);
    EXPECT_EQ(message.text, c.text) << c.lang;
    EXPECT_EQ(speed.picture, "btn_speed_2_on_" + c.lang);
  }
}

// ---- the layout pass --------------------------------------------------------------------------

class Layout : public InterpretingTest {};

// The top bar goes from 1284 x 260 to 642 x 130, both by w, while the menu button's y goes by h.
// The two ratios differ, 0.5 against about 0.538, so using one in place of the other would show.
TEST_F(Layout, WaitsForPortraitThenFitsTheDesignToTheCanvasOnce) {
  ASSERT_EQ(h.load("HomeScene"), "");
  // HomeEvents would turn the phone to portrait at once.
  h.component<HomeEvents>("EventSystem").setEnabled(false);
  h.device().screen = ScreenOrientation::LandscapeLeft;
  auto& canvas = h.component<Canvas>("Canvas");
  canvas.pixelWidth = 642;  // w = 0.5
  canvas.pixelHeight = 1500;
  auto& button = h.component<RectTransform>(at::bottomMenu(1));
  button.anchoredPosition = {-513.6f, 27.88f};  // h = 1500 / 2788: y becomes 15
  h.advance(0.5);
  EXPECT_FALSE(events().UIIsSet);
  EXPECT_EQ(h.component<RectTransform>(at::topBarPicture).sizeDelta, (Vec2{1284, 260}));

  h.device().screen = ScreenOrientation::Portrait;
  // The same values are expected in three successive frames: a second pass would halve the top bar
  // again, to 321 x 65.
  for (int frame = 0; frame < 3; ++frame) {
    h.frame();
    SCOPED_TRACE(frame);
    ASSERT_TRUE(events().UIIsSet);
    auto rect = [&](const std::string& path) -> RectTransform& {
      return h.component<RectTransform>(path);
    };
    EXPECT_EQ(rect(at::topBarPicture).sizeDelta, (Vec2{642, 130}));
    EXPECT_EQ(rect(at::back).sizeDelta, (Vec2{90, 90}));
    EXPECT_EQ(rect(at::back).anchoredPosition, (Vec2{12, 0})) << "x stays";
    EXPECT_EQ(rect(at::menu).sizeDelta, (Vec2{642, 120}));
    EXPECT_EQ(button.sizeDelta, (Vec2{128.4f, 120}));
    EXPECT_NEAR(button.anchoredPosition.x, -256.8f, 1e-3);
    EXPECT_NEAR(button.anchoredPosition.y, 15, 1e-3);
    EXPECT_EQ(rect(at::languageSelector).sizeDelta, (Vec2{450, 70}));
    EXPECT_EQ(rect(at::languageSelector).anchoredPosition.y, -150);
    // Scroll views reach from their new top to the bottom, less the menu on a module's pages.
    RectTransform& toc = rect(at::toc + "/scrollView");
    EXPECT_EQ(toc.anchoredPosition.y, -240);
    // The height is the canvas less the view's top: 1500 - 240 = 1260.
    EXPECT_EQ(toc.sizeDelta, (Vec2{642, 1260}));
    EXPECT_EQ(rect(at::toc + "/scrollView/scrollContentView").sizeDelta, (Vec2{550, 480}));
    RectTransform& module = rect(at::module + "/moduleScrollView");
    EXPECT_EQ(module.anchoredPosition.y, -250);
    // This comes to 1135. From its top at 250 the view ends at 1385, 5 units past the menu's upper
    // edge at 1380.
    EXPECT_EQ(module.sizeDelta, (Vec2{642, 1500 - 250 - 120 + 5}));
    EXPECT_EQ(rect(at::moduleIcons).sizeDelta, (Vec2{550, 550}));
    EXPECT_EQ(rect(at::module + "/moduleScrollView/moduleScrollContentView").sizeDelta,
              (Vec2{550, 550}));
    RectTransform& practice = rect(at::practice + "/practiceScrollView");
    EXPECT_EQ(practice.sizeDelta, (Vec2{642, 1500 - 350 - 120 + 5}));
    EXPECT_EQ(rect(at::practice + "/practiceScrollView/practiceScrollContentView").sizeDelta,
              (Vec2{550, 380}));
    // The cells copy their rectangle before the list has ever been laid out.
    EXPECT_EQ(rect(at::cellRect).sizeDelta, (Vec2{550, 150}));
    EXPECT_EQ(rect(at::cellRect).anchoredPosition.y, -65);
    EXPECT_EQ(rect(at::moduleTitle).sizeDelta, (Vec2{550, 80})) << "scaled once";
    EXPECT_EQ(rect(at::moduleTitle).anchoredPosition.y, -150);
  }
}

TEST_F(Layout, AWebViewIsPlacedWhereItsAreaEndsUpOnACanvasOfAnotherSize) {
  scriptDocuments();
  // Both ratios are 0.5 here, 642 / 1284 and 1394 / 2788.
  openModuleOnACanvasOf(642, 1394, 2);
  for (auto [button, area] : {std::pair{at::bottomMenu(2), at::learningRect},
                              std::pair{at::bottomMenu(5), at::forumRect}}) {
    tapAndWait(button);
    // The area is read after the tap, so the web view is held against the rectangle as laid out,
    // not the design one.
    EXPECT_EQ(view().frames.back(), rectOf(area)) << area;
    tapAndWait(at::back);
  }
}

}  // namespace
}  // namespace rehearse::test
