// The practice panel: the exercise, level and icon buttons follow the catalogue, the VR choice
// goes to the settings store, and the pre-VR panel opens, closes and starts the VR scene.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/prefs_store.h"
#include "interpreting/pre_vr_events.h"
#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

// An exercise array from its items by index; the rest empty.
std::string items(std::initializer_list<std::pair<int, std::string>> set) {
  // An index passed in must lie between 0 and 14, since operator[] does not check it. Slots not
  // named stay empty strings, which the tests rely on to mean that the exercise lacks that item.
  std::vector<std::string> all(15);
  for (auto& [i, value] : set) all[i] = value;
  std::string out = "[";
  // Values go between the quotes unescaped, so an item must not hold a quote or a backslash. The
  // comma comes before each value but the first.
  for (std::size_t i = 0; i < all.size(); ++i) out += (i ? ",\"" : "\"") + all[i] + "\"";
  return out + "]";
}

// Module 2: ex1 has every item but the advanced answers page; ex2 only advanced items; ex3
// elementary items without a VR audio or an answers page. Module 3 has every item.
std::string practiceCatalogue() {
  // An advanced item lies seven places after its elementary counterpart: the VR audio is at 1 and
  // 8, the answers page at 5 and 12. Index 0 is shared by both levels.
  std::string ex1 = items({{0, "pano1"}, {1, "vr-1.mp3"}, {2, "nonvr-1.mp4"}, {3, "intro-1.mp4"},
                           {4, "glossary-1"}, {5, "answers-1"}, {8, "vr-1a.mp3"},
                           {9, "nonvr-1a.mp4"}, {10, "intro-1a.mp4"}, {11, "glossary-1a"}});
  // Index 0 is filled here, yet the first test expects btnEx2 to be disabled at elementary: that
  // item alone does not make an exercise available.
  std::string ex2 = items({{0, "pano2"}, {8, "vr-2a.mp3"}, {12, "answers-2a"}});
  std::string ex3 = items({{0, "pano3"}, {2, "nonvr-3.mp4"}, {3, "intro-3.mp4"}, {6, "sttt-3.pdf"}});
  std::string module2 = R"({"video":"video/m2.mp4","ex1":)" + ex1 + R"(,"ex2":)" + ex2 +
                        R"(,"ex3":)" + ex3 + "}";
  return R"({"baseURL":")" + pagesBase + R"(","Media_baseURL":"https://media.test/","modules":[)" +
         moduleJson(1, "page.php?m1-content", "", "", "") + "," + module2 + "," +
         moduleJson(3, "", "", "", "") + "]}";
}

class PracticeSelection : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments(practiceCatalogue());
    // A reply with an empty data array covers the addresses under api/, so the check for saved
    // recordings finds none and btnSavedRecording stays disabled.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok","data":[]})"));
  }
  void openPractice(int module = 2) {
    openModule(module);
    tapAndWait(at::bottomMenu(4));
  }
  bool available(const std::string& name) { return buttonEnabled(at::icon(name)); }
  std::string iconPicture(const std::string& name) { return picture(at::icon(name)); }
};

TEST_F(PracticeSelection, OpensOnTheFirstExerciseAtElementaryWithWhatTheCatalogueHas) {
  openPractice();
  EXPECT_TRUE(h.isOpen(at::practice));
  EXPECT_TRUE(h.isOpen(at::practiceIcons));
  EXPECT_EQ(picture(at::practice + "/practiceModuleTitle"), "EN/interpretingTitleM2");
  struct Icon {
    std::string name, picture;
    bool available;
  };
  // A picture name ends in _on for the current choice, _off for one that can be chosen and
  // _disable for an exercise or icon without items. In btn_ex2.3 the 2 is the module and the 3 the
  // exercise.
  const Icon icons[] = {
      {"btnEx1", "EN/buttons/btn_ex2.1_on", true},
      {"btnEx2", "EN/buttons/btn_ex2.2_disable", false},  // only advanced items
      {"btnEx3", "EN/buttons/btn_ex2.3_off", true},
      {"btnElementary", "EN/buttons/btn_elementary_on", true},
      {"btnAdvanced", "EN/buttons/btn_advanced_off", true},
      {"btnVR", "EN/buttons/btn_vrmode", true},
      {"btnNonVR", "EN/buttons/btn_non_vrmode", true},
      {"btnIntro", "EN/buttons/btn_introduction", true},
      {"btnGlossary", "EN/buttons/btn_glossaryicon", true},
      {"btnAnswers", "EN/buttons/btn_answers", true},
      {"btnSavedRecording", "EN/buttons/btn_savedrecord_disable", false},
  };
  for (const Icon& icon : icons) {
    EXPECT_EQ(iconPicture(icon.name), icon.picture) << icon.name;
    EXPECT_EQ(available(icon.name), icon.available) << icon.name;
  }

  h.tap(at::icon("btnAdvanced"));
  EXPECT_EQ(events().currentLevel, "advanced");
  EXPECT_EQ(iconPicture("btnEx2"), "EN/buttons/btn_ex2.2_off") << "its advanced items count now";
  EXPECT_TRUE(available("btnEx2"));
  EXPECT_EQ(iconPicture("btnEx3"), "EN/buttons/btn_ex2.3_disable");
  EXPECT_EQ(iconPicture("btnAdvanced"), "EN/buttons/btn_advanced_on");
  EXPECT_EQ(iconPicture("btnElementary"), "EN/buttons/btn_elementary_off");
  // ex1 fills index 5 but not 12, so it has an answers page at elementary only.
  EXPECT_EQ(iconPicture("btnAnswers"), "EN/buttons/btn_answers_disable");
}

TEST_F(PracticeSelection, AdvancedKeptOnAnExerciseWithoutAdvancedItemsDisablesItsIcons) {
  openPractice();
  h.tap(at::icon("btnAdvanced"));
  events().setEx("ex3");  // its button is disabled at this level; the choice stands anyway
  // Whether a level button can be pressed follows the items of ex3, while its picture follows the
  // current level. btnAdvanced is therefore shown as chosen though unavailable, and btnElementary
  // as not chosen though available, which leaves the user a way back.
  EXPECT_FALSE(available("btnAdvanced"));
  EXPECT_EQ(iconPicture("btnAdvanced"), "EN/buttons/btn_advanced_on");
  EXPECT_TRUE(available("btnElementary"));
  EXPECT_EQ(iconPicture("btnElementary"), "EN/buttons/btn_elementary_off");
  for (auto name : {"btnVR", "btnNonVR", "btnIntro", "btnGlossary", "btnAnswers"})
    EXPECT_FALSE(available(name)) << name;
  EXPECT_EQ(iconPicture("btnNonVR"), "EN/buttons/btn_non_vrmode_disable");
  EXPECT_EQ(iconPicture("btnEx3"), "EN/buttons/btn_ex2.3_on")
      << "the current exercise shows as chosen even when disabled";
}

TEST_F(PracticeSelection, TheVRChoiceIsSavedOnlyWhenTheExerciseHasAVRItem) {
  openPractice();
  // Opening the panel already saves the choice, with no exercise or level button tapped. The
  // address is Media_baseURL followed by the item at index 1.
  EXPECT_EQ(storedOnDisk(prefs::VRVoiceURL), "https://media.test/vr-1.mp3");
  EXPECT_EQ(storedOnDisk(prefs::ex), "ex1");
  EXPECT_EQ(storedOnDisk(prefs::level), "elementary");
  EXPECT_EQ(PrefsStore(h.dataDir()).getInt(prefs::module), 2);
  EXPECT_EQ(storedOnDisk(prefs::VRScene), "pano1");

  // A value changed in memory reaches the disk only with the next save.
  services.prefs.setString(prefs::PSVRScene, "marker");
  // The marker makes a save visible: PSVRScene stays empty on disk until some save writes it out,
  // so its value after each call below tells whether that call saved.
  h.tap(at::icon("btnEx3"));
  EXPECT_FALSE(available("btnVR"));
  EXPECT_EQ(iconPicture("btnVR"), "EN/buttons/btn_vrmode_disable");
  EXPECT_EQ(stored(prefs::ex), "ex1") << "the last choice with a VR item stays";
  EXPECT_EQ(storedOnDisk(prefs::PSVRScene), "") << "no save without a VR item";

  // The level changes while ex3 is still current, giving a second choice without a VR item. Only
  // the later move to ex2 finds one, at index 8, and so writes its address, exercise, level and
  // scene together.
  events().setLevel("advanced");  // ex3 has no advanced items, so no VR item either
  EXPECT_EQ(storedOnDisk(prefs::PSVRScene), "");
  events().setEx("ex2");
  EXPECT_EQ(storedOnDisk(prefs::VRVoiceURL), "https://media.test/vr-2a.mp3");
  EXPECT_EQ(storedOnDisk(prefs::ex), "ex2");
  EXPECT_EQ(storedOnDisk(prefs::level), "advanced");
  EXPECT_EQ(storedOnDisk(prefs::VRScene), "pano2");
  EXPECT_EQ(storedOnDisk(prefs::PSVRScene), "marker") << "saved once the VR item exists";
}

TEST_F(PracticeSelection, AnOpenAnswersPageFollowsTheLevelToTheNoContentPage) {
  openPractice();
  tapAndWait(at::icon("btnAnswers"));
  EXPECT_EQ(lastLoad(), pagesBase + "answers-1" + identityQuery);
  // The answers page is open when the level changes. ex1 has nothing at index 12, so the open view
  // has to load the no-content page instead of keeping the elementary answers on screen.
  h.tap(at::icon("btnAdvanced"));
  EXPECT_EQ(lastLoad(), pagesBase + "nocontent.php?lang=EN&page=answer" + identitySuffix);
  EXPECT_FALSE(available("btnAnswers"));
  EXPECT_TRUE(h.isOpen(at::answers));
}

TEST_F(PracticeSelection, ExerciseButtonPicturesNameTheModuleAndTheExercise) {
  openPractice(3);
  struct Case {
    std::string ex;
    std::string ex1, ex2, ex3;
  };
  // The panel opens on ex1, so ex1 comes last: each step is then a real change of exercise.
  const Case cases[] = {
      {"ex2", "_off", "_on", "_off"},
      {"ex3", "_off", "_off", "_on"},
      {"ex1", "_on", "_off", "_off"},
  };
  for (const Case& c : cases) {
    events().setEx(c.ex);
    EXPECT_EQ(iconPicture("btnEx1"), "EN/buttons/btn_ex3.1" + c.ex1) << c.ex;
    EXPECT_EQ(iconPicture("btnEx2"), "EN/buttons/btn_ex3.2" + c.ex2) << c.ex;
    EXPECT_EQ(iconPicture("btnEx3"), "EN/buttons/btn_ex3.3" + c.ex3) << c.ex;
  }
}

TEST_F(PracticeSelection, EachOpeningStartsAfreshAndStopsThePlayer) {
  openPractice();
  // Leaving ex1 first gives the later checks something to prove, since a panel that merely kept
  // its state would still be on ex3.
  h.tap(at::icon("btnEx3"));
  tapAndWait(at::back);
  tapAndWait(at::bottomMenu(4));
  EXPECT_EQ(events().currentEx, "ex1");
  EXPECT_EQ(events().currentLevel, "elementary");
  EXPECT_EQ(h.video().player("videoPlayer")->calls.back(), "stop");
  EXPECT_FLOAT_EQ(events().originalContentHeight,
                  h.component<RectTransform>(at::practice +
                                             "/practiceScrollView/practiceScrollContentView")
                      .sizeDelta.y);
}

// ---- the pre-VR panel ----------------------------------------------------------------------

TEST_F(PracticeSelection, ThePreVRPanelOpensWithItsFadeAndCloses) {
  openPractice();
  EXPECT_FALSE(h.isOpen(at::preVR));
  tapAndWait(at::icon("btnVR"));
  EXPECT_TRUE(h.isOpen(at::preVR));
  EXPECT_FLOAT_EQ(h.component<UIAnimation>(at::preVR).fadeOutTime, 0.3f);
  EXPECT_EQ(picture(at::preVR + "/preVRBG"), "EN/vrviewer");
  tapAndWait(at::preVR + "/preVRBG/btnClosePreVR");
  EXPECT_FALSE(h.isOpen(at::preVR));
  EXPECT_TRUE(h.isOpen(at::practice));
}

// The app's own scenes with the VR scenes taken out, or replaced by stand-ins.
std::filesystem::path scenesWithVR(bool standIns) {
  // A folder of this process's own: other checkouts may run the same suite beside it.
  auto dir = std::filesystem::temp_directory_path() /
             ((standIns ? "rehearse-vr-scene-test-" : "rehearse-no-vr-scene-test-") + std::to_string(::getpid()));
  // A process id can come round again, and copy reports an error on a file that already exists, so
  // a folder left by an earlier run is removed first.
  std::filesystem::remove_all(dir);
  std::filesystem::copy(SimHarness::defaultSceneFolder(), dir,
                        std::filesystem::copy_options::recursive);
  for (auto name : {"InterpretationVRScene", "InterpretationVRiOSScene"}) {
    auto file = dir / (std::string(name) + ".json");
    std::filesystem::remove(file);
    // The stream is a temporary, closed at the end of this statement, so the file is written out
    // before an app loads it. Its one object, VRRoot, is what a test looks for to see that the
    // scene arrived.
    if (standIns) std::ofstream(file) << R"({"objects":[{"name":"VRRoot"}]})";
  }
  return dir;
}

// A start whose scene does not load logs why nothing happened and leaves the panel usable, in
// portrait.
TEST(PreVR, AVRSceneThatDoesNotLoadLeavesThePanelUsable) {
  auto folder = scenesWithVR(false);
  struct Case {
    PlatformKind kind;
    std::string scene;
  };
  for (const Case& c : {Case{PlatformKind::Other, "InterpretationVRiOSScene"},
                        Case{PlatformKind::Android, "InterpretationVRScene"}}) {
    // Each round has an app of its own, so no panel, log line or orientation of the previous
    // platform can satisfy the checks.
    SimApp local{folder};
    SimHarness& h = local.h;
    h.device().kind = c.kind;
    h.device().granted.insert("android.permission.RECORD_AUDIO");
    local.services.prefs.setString(prefs::token, "tok-1234");
    local.services.prefs.setString(prefs::userid, "u9");
    ASSERT_EQ(local.launch(), "");
    // The panel's own parent stays closed on the landing panel; the panel itself is looked at.
    Object& panel = h.object(at::preVR);
    auto& preVR = h.component<PreVREvents>("EventSystem");
    preVR.startMoveIn();
    h.advance(0.5);
    preVR.GoInterpretationVRScene();
    h.advance(0.7);
    EXPECT_TRUE(h.logContains(c.scene)) << c.scene;
    EXPECT_TRUE(panel.activeSelf()) << c.scene;
    // On Android the screen turns to landscape before the load, so after a failed load it has to
    // be turned back. The other platform turns only after a load, so here it should still be
    // upright.
    EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait) << c.scene;
  }
}

TEST(PreVR, AndroidTurnsBeforeTheLoadTheOtherPlatformsAfterIt) {
  auto folder = scenesWithVR(true);
  for (PlatformKind kind : {PlatformKind::Android, PlatformKind::IPhone}) {
    SimApp local{folder};
    SimHarness& h = local.h;
    h.device().kind = kind;
    h.device().granted.insert("android.permission.RECORD_AUDIO");
    local.services.prefs.setString(prefs::token, "tok-1234");
    local.services.prefs.setString(prefs::userid, "u9");
    ASSERT_EQ(local.launch(), "");
    Object* panel = h.runtime().findObject(at::preVR);
    ASSERT_NE(panel, nullptr);
    h.component<PreVREvents>("EventSystem").startMoveIn();
    h.advance(0.5);
    // Requests made up to this point are dropped, so the counts below belong to the VR start
    // alone.
    h.device().orientationRequests.clear();
    h.component<PreVREvents>("EventSystem").GoInterpretationVRScene();
    bool android = kind == PlatformKind::Android;
    // No frame has been stepped since the call, so Android's one request was made inside
    // GoInterpretationVRScene itself, while on the iPhone it still waits for the scene.
    EXPECT_EQ(h.device().orientationRequests.size(), android ? 1u : 0u) << "before the load";
    h.frame();  // the scene is added at the end of this frame
    EXPECT_NE(h.runtime().findObject("VRRoot"), nullptr);
    h.advance(0.5);
    // The total is one on both platforms: Android does not ask again once the scene is there, and
    // the iPhone has asked by now. The check also guards the index on the next line.
    ASSERT_EQ(h.device().orientationRequests.size(), 1u);
    EXPECT_EQ(h.device().orientationRequests[0], ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(panel->activeInHierarchy());
  }
}

}  // namespace
}  // namespace rehearse::test
