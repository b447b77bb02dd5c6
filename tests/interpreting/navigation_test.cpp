// Navigation in the module: which panels each step opens and closes, the pictures it sets, the
// web-view area and page it loads; the back table and its guard; the bottom menu.
#include "audio/sound_recording_manager.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

// Walks through the module by taps and direct calls and checks the scene after the steps. The
// set-up ends on the table of contents; from there a module button leads to the module's home, the
// bottom menu leads on to learning content, practice or forum, and back retraces the way one panel
// at a time. tapAndWait outlasts the 0.6 s guard, so the tests of the guard itself use plain taps
// and advance the clock by hand. Expected pages and pictures follow the sample catalogue, where an
// empty entry means a disabled button.
class Navigation : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    openTheModule();
  }
  void expectOpen(std::initializer_list<std::string> open,
                  std::initializer_list<std::string> closed) {
    for (auto& path : open) EXPECT_TRUE(h.isOpen(path)) << path << " should be open";
    for (auto& path : closed) EXPECT_FALSE(h.isOpen(path)) << path << " should be closed";
  }
  // The practice audio as a practice leaves it: a clip playing through the module's source.
  AudioSource& playPracticeAudio() {
    // One second of samples is longer than the 0.7 s that tapAndWait lets pass, so a silent source
    // afterwards was stopped and did not simply run out. The flag and the recorder are set
    // directly, without opening a practice.
    auto& source = h.component<AudioSource>("EventSystem");
    source.clip =
        std::make_shared<AudioClip>(AudioClip{"practice", 1, 44100, std::vector<float>(44100)});
    source.play();
    events().voiceRecording = true;
    h.component<SoundRecordingManager>("EventSystem").startRecording(10);
    return source;
  }
};

TEST_F(Navigation, FromTheTableOfContentsToAnExampleAndBackToTheLandingPanel) {
  expectOpen({at::toc}, {at::module, at::menu, at::learning, at::forum});
  EXPECT_EQ(picture(at::moduleList), "EN/interpretingModules");

  tapAndWait(at::moduleButton(2));
  expectOpen({at::module, at::menu}, {at::toc, at::learning, at::noCatalogue});
  EXPECT_EQ(events().currentModule, 2);
  EXPECT_EQ(picture(at::moduleTitle), "EN/interpretingTitleM2");
  EXPECT_EQ(picture(at::moduleIcons), "EN/interpretingModuleIcons");
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu0");

  tapAndWait(at::bottomMenu(2));
  expectOpen({at::learning, at::learningBorder, at::menu},
             {at::module, at::exampleBorder, at::glossary2, at::sttt});
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu2");
  EXPECT_EQ(picture(at::learning + "/LCModuleTitle"), "EN/interpretingTitleM2");
  EXPECT_EQ(picture(at::example1), "EN/buttons/btn_example1_off");
  EXPECT_EQ(picture(at::example2), "EN/buttons/btn_example2_disable")
      << "module 2 has no second example";
  EXPECT_FALSE(buttonEnabled(at::example2));
  EXPECT_EQ(view().frames.back(), rectOf(at::learningRect));
  EXPECT_EQ(lastLoad(), pagesBase + "page.php?m2-content" + identitySuffix);

  tapAndWait(at::example2);
  EXPECT_EQ(lastLoad(), pagesBase + "page.php?m2-content" + identitySuffix)
      << "a disabled example opens nothing";
  events().goExample(2);  // as module 1's enabled button would
  h.advance(0.7);
  expectOpen({at::learning, at::exampleBorder, at::glossary2, at::sttt}, {at::learningBorder});
  EXPECT_EQ(events().currentExample, 2);
  EXPECT_EQ(picture(at::example2), "EN/buttons/btn_example2_on");
  EXPECT_EQ(picture(at::example1), "EN/buttons/btn_example1_off");
  // Module 2 has an empty glossary2, while STTT2 is filled in for each sample module, hence one
  // button disabled and the other on.
  EXPECT_EQ(picture(at::glossary2), "EN/buttons/btn_glossary_disable");
  EXPECT_EQ(picture(at::sttt), "EN/buttons/btn_sttt_on");
  EXPECT_FALSE(h.component<Button>(at::glossary2).enabled());
  EXPECT_EQ(view().frames.back(), rectOf(at::exampleRect));
  // With an empty example2 the nocontent page is loaded instead. Its address already has a query,
  // so the identity is joined with &.
  EXPECT_EQ(lastLoad(), pagesBase + "nocontent.php?lang=EN&page=example" + identitySuffix);

  std::size_t loads = view().loads.size();
  tapAndWait(at::back);
  expectOpen({at::learning, at::learningBorder}, {at::exampleBorder, at::module});
  ASSERT_EQ(view().loads.size(), loads + 1) << "the learning content loads again";
  EXPECT_EQ(lastLoad(), pagesBase + "page.php?m2-content" + identitySuffix);
  EXPECT_EQ(view().frames.back(), rectOf(at::learningRect));

  tapAndWait(at::back);
  expectOpen({at::module, at::menu}, {at::learning, at::toc});
  EXPECT_TRUE(hiddenAtOnceLast());
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu0");

  tapAndWait(at::back);
  expectOpen({at::toc}, {at::module, at::menu, at::landing});

  tapAndWait(at::back);
  expectOpen({at::landing}, {at::root});
  // One request comes from the launch and one from this return.
  EXPECT_EQ(h.http().requestsTo(profileUrl).size(), 2u)
      << "the landing panel asks for the profile again";
}

// Counted from the menu tap at 0 s: back and entry 5 at 0.3 s fall under the guard, the panels are
// checked at 0.4 s, and back at 0.65 s works again.
TEST_F(Navigation, TheBackButtonAndTheMenuDoNothingForSixTenthsOfASecondAfterAStep) {
  tapAndWait(at::moduleButton(2));
  h.tap(at::bottomMenu(2));
  h.advance(0.3);
  h.tap(at::back);
  h.tap(at::bottomMenu(5));
  h.advance(0.1);
  EXPECT_TRUE(h.isOpen(at::learning));
  EXPECT_FALSE(h.isOpen(at::forum));
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu2");
  h.advance(0.25);
  h.tap(at::back);
  h.advance(0.4);
  EXPECT_TRUE(h.isOpen(at::module));
}

// The second arming would last until 1.0 s, but it does not extend the first, which ends at 0.6 s
// and clears the flag they share. So back already works at 0.65 s. The direct goExample calls are
// not held up by the guard, which is how the two can overlap.
TEST_F(Navigation, EachArmingOfTheGuardHasItsOwnStepAndTheFirstToEndLiftsIt) {
  tapAndWait(at::moduleButton(1));
  tapAndWait(at::bottomMenu(2));
  events().goExample(1);  // arms at 0 s
  h.advance(0.4);
  events().goExample(2);  // arms again at 0.4 s
  h.advance(0.25);        // 0.65 s: the first step has ended
  EXPECT_FALSE(events().btnBackDisabled);
  h.tap(at::back);
  EXPECT_TRUE(h.isOpen(at::learningBorder));
  EXPECT_FALSE(h.isOpen(at::exampleBorder));
}

// Both ways end on the table of contents, but the menu tap has armed the guard by the time the
// reset is tried, so the reset is refused and picture 1 stays.
TEST_F(Navigation, MenuEntryOneKeepsItsPictureWhileBackFromAModuleHomeResetsIt) {
  tapAndWait(at::moduleButton(2));
  tapAndWait(at::bottomMenu(1));
  EXPECT_TRUE(h.isOpen(at::toc));
  EXPECT_FALSE(h.isOpen(at::menu));
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu1")
      << "the reset inside goTOC falls under the guard";

  tapAndWait(at::moduleButton(2));
  tapAndWait(at::back);
  EXPECT_TRUE(h.isOpen(at::toc));
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu0");
}

TEST_F(Navigation, MenuEntryFourOnModuleOneChangesNothingButStopsThePracticeAudio) {
  tapAndWait(at::moduleButton(1));
  EXPECT_EQ(picture(at::moduleIcons), "EN/interpretingModuleIcons2")
      << "module 1's icons have no practice";
  AudioSource& source = playPracticeAudio();
  // Counted just before the tap: equal numbers afterwards show that the web view was neither
  // loaded nor shown or hidden.
  std::size_t loads = view().loads.size(), transitions = view().transitions.size();
  tapAndWait(at::bottomMenu(4));
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu0");
  EXPECT_TRUE(h.isOpen(at::module));
  EXPECT_EQ(view().loads.size(), loads);
  EXPECT_EQ(view().transitions.size(), transitions);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FALSE(events().voiceRecording);
  EXPECT_TRUE(h.logged("STOP RECORDING"));

  // Brings back the table of contents, where module 2's button is.
  events().startMoveIn();
  tapAndWait(at::moduleButton(2));
  tapAndWait(at::bottomMenu(4));
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu4") << "module 2 has its practice entry";
}

// Module 3 has no learning content, which does not keep its forum from opening. The address
// already carries ?module=3, so the identity is joined with &.
TEST_F(Navigation, TheForumOpensForTheModuleWithTheIdentity) {
  tapAndWait(at::moduleButton(3));
  tapAndWait(at::bottomMenu(5));
  EXPECT_TRUE(h.isOpen(at::forum));
  EXPECT_FALSE(h.isOpen(at::module));
  EXPECT_EQ(picture(at::forum + "/forumModuleTitle"), "EN/interpretingTitleM3");
  EXPECT_EQ(picture(at::menu), "EN/interpretingMenu5");
  EXPECT_EQ(view().frames.back(), rectOf(at::forumRect));
  EXPECT_EQ(lastLoad(), serviceUrl("interpreting/forum.php?module=3") + identitySuffix);

  tapAndWait(at::back);
  EXPECT_TRUE(h.isOpen(at::module));
  EXPECT_FALSE(h.isOpen(at::forum));
  EXPECT_TRUE(hiddenAtOnceLast());
}

TEST_F(Navigation, AnswersAndGlossaryOpenOverThePracticeIconsAndBackClosesThem) {
  tapAndWait(at::moduleButton(2));
  // As the practice panel opens over the module's home.
  h.object(at::practice).setActive(true);
  h.object(at::module).setActive(false);
  // The level selects the array element: at advanced, 12 is the answers page and 11 the glossary.
  // No exercise has been chosen, so both come from ex1.
  events().currentLevel = "advanced";
  struct Case {
    std::string panel, rect, url;
    void (InterpretingEvents::*open)();
  };
  // These pages have no query of their own, so here the identity starts with ? instead of &.
  const std::vector<Case> cases{
      {at::answers, at::answers + "/answersWebviewRefRect", pagesBase + "m2-ex1-12" + identityQuery,
       &InterpretingEvents::goAnswers},
      {at::glossary, at::glossary + "/glossaryWebviewRefRect",
       pagesBase + "m2-ex1-11" + identityQuery, &InterpretingEvents::goMainGlossary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    (events().*c.open)();
    h.advance(0.7);
    expectOpen({c.panel}, {at::practiceIcons});
    EXPECT_EQ(view().frames.back(), rectOf(c.rect));
    EXPECT_EQ(lastLoad(), c.url);
    // One back closes only the panel on top; the practice panel stays open with its icons showing
    // again.
    tapAndWait(at::back);
    expectOpen({at::practiceIcons, at::practice}, {c.panel});
    EXPECT_TRUE(hiddenAtOnceLast());
  }
}

// A practice left by back is not saved on any platform: the microphone stops with it.
TEST_F(Navigation, EveryBackStopsThePracticeAudioAndTheRecorderOnEveryPlatform) {
  struct Case {
    PlatformKind kind;
    bool granted;
  };
  // The stop must depend neither on the platform nor on the permission, so Android runs once
  // without RECORD_AUDIO and once with it.
  for (const Case& c : {Case{PlatformKind::Other, false}, Case{PlatformKind::IPhone, false},
                        Case{PlatformKind::Android, false}, Case{PlatformKind::Android, true}}) {
    // Ten times the kind plus the permission, so the two Android rounds can be told apart in a
    // failure message.
    SCOPED_TRACE(int(c.kind) * 10 + c.granted);
    h.device().kind = c.kind;
    // The rounds share one device, so a permission granted in one would otherwise carry over into
    // the next.
    h.device().granted.clear();
    if (c.granted) h.device().granted.insert("android.permission.RECORD_AUDIO");
    // Back from an example: a row that leaves the bottom menu alone, which stops it anyway.
    events().startMoveIn();
    tapAndWait(at::moduleButton(2));
    tapAndWait(at::bottomMenu(2));
    events().goExample(1);
    h.advance(0.7);
    AudioSource& source = playPracticeAudio();
    // Opened by hand, so that finding it closed below is the work of back.
    h.object(at::loading).setActive(true);
    // The log grows from round to round, so only the difference counts; expecting exactly 1 also
    // rules out a second stop.
    long stops = timesLogged("STOP RECORDING");
    tapAndWait(at::back);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(events().voiceRecording);
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_EQ(timesLogged("STOP RECORDING") - stops, 1);
    EXPECT_FALSE(h.microphone().isRecording(""));
  }
}

}  // namespace
}  // namespace rehearse::test
