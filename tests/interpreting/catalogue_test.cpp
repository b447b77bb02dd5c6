// The module's documents: the three requests at start, what a failed one leaves, opening the
// module again to retry, the selection state read against the catalogue, the URL rules, and a
// catalogue that is absent or malformed.
#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to the base; it gives these tests a suite name of their own.
class Catalogue : public InterpretingTest {};

TEST_F(Catalogue, ThreeRequestsStartTogetherAndTheFirstReplyHidesTheSharedLoadingPanel) {
  storeSession("", "");
  // The delays are staggered so that each stage can be seen. At 0.3 s only the catalogue has
  // arrived, and at 0.9 s all three documents have.
  h.http().reply(catalogueUrl, SimReply::ok(sampleCatalogue(), 0.2));
  h.http().reply(questionnaireUrl, SimReply::ok(R"({"q1":"x"})", 0.5));
  h.http().reply(surveyUrl, SimReply::ok(R"({"s1":"y"})", 0.8));
  ASSERT_EQ(app.launch(), "");
  std::vector<std::string> urls;
  // The public speaking module asks for its own three beside them.
  for (auto& sent : h.http().requests()) {
    // Keeps only this module's addresses, in the order they were sent.
    if (!sent.request.url.starts_with(serviceUrl("interpreting"))) continue;
    urls.push_back(sent.request.url);
    EXPECT_EQ(sent.request.method, "GET");
    // Compared with the first request of all, including those of the other module, so every
    // request kept here must have gone out at that same moment.
    EXPECT_EQ(sent.time, h.http().requests().front().time) << "sent in the same frame";
  }
  EXPECT_THAT(urls, ElementsAre(catalogueUrl, questionnaireUrl, surveyUrl));
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.3);
  // One reply of three is enough to hide the panel; the survey is still missing two lines below.
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(events().contentJson.exists());
  EXPECT_FALSE(events().surveyJson.exists());
  h.advance(0.6);
  EXPECT_EQ(events().questionnaireJson["q1"].string(), "x");
  EXPECT_EQ(events().surveyJson["s1"].string(), "y");
  EXPECT_TRUE(h.logged(sampleCatalogue())) << "the reply is logged";
}

TEST_F(Catalogue, AnHttpErrorOrNoReplyLeavesTheDocumentAbsentAndLogsTheError) {
  struct Case {
    // The first case sends a usable catalogue with status 500, which shows that the status decides
    // and the body is not read as a document.
    SimReply reply;
    std::string why;
  };
  for (const Case& c :
       {Case{SimReply::withStatus(500, sampleCatalogue()), "HTTP error with a catalogue body"},
        Case{SimReply::connectionFailure("Host unreachable"), "no reply"}}) {
    SCOPED_TRACE(c.why);
    scriptDocuments();
    // Must follow scriptDocuments, which scripts the good replies again on each pass; this one
    // then overrides the catalogue alone.
    h.http().reply(catalogueUrl, c.reply);
    restart();
    settle();
    EXPECT_FALSE(events().contentJson.exists());
    EXPECT_TRUE(events().questionnaireJson.exists());
    // A failed reply also has to let the loading panel go, or the user would be stuck behind it.
    EXPECT_FALSE(h.isOpen(at::loading));
  }
  EXPECT_TRUE(h.logContains("Host unreachable"));
}

// A reply past the documents' limit is stopped while it arrives: the module then behaves as
// without a catalogue, and the log names the address and the limit.
TEST_F(Catalogue, AReplyPastTheDocumentLimitIsAFailureWithItsReason) {
  scriptDocuments();
  // The padding alone is 9 << 20 = 9,437,184 characters, over 8 MB (8,388,608 bytes). The text is
  // well-formed JSON, so only its size can make it fail.
  std::string huge = R"({"modules":[],"pad":")" + std::string(9 << 20, 'x') + R"("})";
  h.http().reply(catalogueUrl, SimReply::ok(huge));
  restart();
  settle();
  EXPECT_FALSE(events().contentJson.exists());
  EXPECT_TRUE(events().questionnaireJson.exists()) << "the other documents are not affected";
  EXPECT_TRUE(h.logContains("The reply from " + catalogueUrl + " is larger than the 8 MB allowed"));
  EXPECT_FALSE(h.logged(huge)) << "the body was not kept";
}

TEST_F(Catalogue,
       WithoutACatalogueAModuleSaysSoInItsLanguageAndOpeningItAgainAsksOnlyForWhatIsMissing) {
  scriptDocuments();
  h.http().reply(catalogueUrl, SimReply::withStatus(503, "busy"));
  openTheModule();
  // From here on the list holds only what opening modules and moving in again sends.
  h.http().clearRequests();
  tapAndWait(at::moduleButton(2));
  ASSERT_TRUE(h.isOpen(at::noCatalogue));
  EXPECT_EQ(
      h.component<Text>(at::noCatalogue).text,
      "The course content could not be loaded. Check your connection and open the module again.");
  // Counted before the tap, so the check compares with it and not with zero: the panel opens but
  // its view is given nothing to load.
  std::size_t loads = view().loads.size();
  tapAndWait(at::bottomMenu(2));
  EXPECT_TRUE(h.isOpen(at::learning));
  EXPECT_EQ(view().loads.size(), loads) << "no page without a base to build it on";
  // Opening a module and its pages does not retry by itself; only moving in again does, as shown
  // further down.
  EXPECT_TRUE(h.http().requests().empty());

  struct Case {
    std::string lang, text;
  };
  for (const Case& c : {Case{"TC", "課程內容未能載入。請檢查網絡連線，然後再次打開單元。"},
                        Case{"SC", "课程内容未能加载。请检查网络连接，然后再次打开单元。"}}) {
    // The language is changed first and the module opened again, because the text is checked after
    // the opening.
    events().changeLanguage(c.lang);
    events().goModule(2);
    EXPECT_EQ(h.component<Text>(at::noCatalogue).text, c.text) << c.lang;
  }

  // Back to the landing panel and in again: the catalogue is asked for again, alone.
  h.http().reply(catalogueUrl, SimReply::ok(sampleCatalogue()));
  events().startMoveIn();
  settle();
  auto sent = h.http().requests();
  // Exactly one: the questionnaire and the survey arrived at the start and are not asked for
  // twice.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.url, catalogueUrl);
  // The loop above left the language at SC; the address checked at the end is compared in English.
  events().changeLanguage("EN");
  tapAndWait(at::moduleButton(2));
  EXPECT_FALSE(h.isOpen(at::noCatalogue));
  tapAndWait(at::bottomMenu(2));
  EXPECT_EQ(lastLoad(), pagesBase + "page.php?m2-content" + identitySuffix);
}

TEST_F(Catalogue, AMalformedCatalogueOpensWithItsMissingItemsDisabled) {
  // Module 1: "example2" missing, "example1" a number, an exercise array of 5 elements;
  // module 2 is beyond the list.
  std::string module1 = R"({"learningContent":"page.php?m1","example1":7,"glossary1":"g.pdf",)"
                        R"("ex1":)" +
                        exerciseArray(1, 1, 5) + "}";
  scriptDocuments(R"({"baseURL":")" + pagesBase + R"(","modules":[)" + module1 + "]}");
  openTheModule();
  tapAndWait(at::moduleButton(1));
  tapAndWait(at::bottomMenu(2));
  EXPECT_EQ(lastLoad(), pagesBase + "page.php?m1" + identitySuffix);
  // The two buttons are disabled for different reasons: "example1" is there but is a number,
  // "example2" is not there at all. Both show the picture for a disabled button.
  for (int n : {1, 2}) {
    std::string button = n == 1 ? at::example1 : at::example2;
    EXPECT_FALSE(buttonEnabled(button)) << n;
    EXPECT_EQ(picture(button), "EN/buttons/btn_example" + std::to_string(n) + "_disable");
  }

  // The elementary block needs elements 1 to 7: the answers page (element 5) is past the end.
  events().goAnswers();
  EXPECT_EQ(lastLoad(), pagesBase + "nocontent.php?lang=EN&page=answer" + identitySuffix);
  events().goMainGlossary();
  // Element 4 is the last one in the array of five, counted from 0, so the glossary still opens
  // its page while the answers page above falls back to the no-content one.
  EXPECT_EQ(lastLoad(), pagesBase + "m1-ex1-4" + identityQuery);

  // The list has one module, so number 2 is one past its end. Reading an item then gives an empty
  // string, and so does building a media address from it.
  events().currentModule = 2;
  EXPECT_EQ(events().moduleItem("learningContent"), "");
  EXPECT_EQ(events().mediaUrlOf(events().moduleItem("video")), "") << "no Media_baseURL, no video";
}

TEST_F(Catalogue, SelectionStateStartsAtModuleNoneExampleOneAndTheElementaryFirstExercise) {
  scriptDocuments();
  openTheModule();
  InterpretingEvents& e = events();
  EXPECT_EQ(e.currentModule, 0);
  EXPECT_EQ(e.currentExample, 1);
  EXPECT_EQ(e.exerciseTag(), "ex1_elementary");
  // The tag is put together from the two fields on each call, so setting them directly is enough
  // to change it.
  e.currentEx = "ex2";
  e.currentLevel = "advanced";
  EXPECT_EQ(e.exerciseTag(), "ex2_advanced");
}

TEST_F(Catalogue, ModuleNumbersAreOneBasedAndEachLevelReadsItsOwnBlockOfSeven) {
  scriptDocuments();
  openTheModule();
  InterpretingEvents& e = events();
  // Module 3 is the third entry of the list, at index 2 when counted from 0.
  e.currentModule = 3;
  EXPECT_EQ(e.moduleItem("video"), "video/m3.mp4");
  EXPECT_EQ(e.mediaUrlOf(e.moduleItem("video")), "https://media.test/video/m3.mp4");
  struct Case {
    std::string level;
    int first;
  };
  // Only "elementary" selects the first block; any other text selects the second, which starts at
  // 8. For advanced, offsets 0 to 6 give elements 8 to 14, so the last item read is "m3-ex3-14".
  for (const Case& c : {Case{"elementary", 1}, Case{"advanced", 8}, Case{"anything else", 8}}) {
    e.currentLevel = c.level;
    e.currentEx = "ex3";
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(e.exerciseItem(k), "m3-ex3-" + std::to_string(c.first + k)) << c.level << " +" << k;
  }
}

// Module 3's content page is empty in the sample catalogue. The no-content address already names
// the language, and the identity part added to every page names it again.
TEST_F(Catalogue, AnEmptyPageOpensTheNoContentPageWithTheLanguageTwice) {
  scriptDocuments();
  openTheModule();
  events().changeLanguage("TC");
  tapAndWait(at::moduleButton(3));
  tapAndWait(at::bottomMenu(2));
  EXPECT_EQ(
      lastLoad(),
      pagesBase +
          "nocontent.php?lang=TC&page=content&lang=TC&deviceid=dev-1&token=tok-1234&userid=u9");
}

// The first start is read back from disk, so the default must be saved and not only held in
// memory.
TEST_F(Catalogue, AFirstStartStoresEnglishAndALaterOneKeepsTheStoredLanguage) {
  scriptDocuments();
  launch();
  EXPECT_EQ(events().lang, "EN");
  EXPECT_EQ(storedOnDisk(prefs::language), "EN");
  // Stored and saved behind the running scene's back, so that only the restart can pick it up. A
  // start that wrote English every time would fail both checks below.
  services.prefs.setString(prefs::language, "SC");
  services.prefs.save();
  restart();
  EXPECT_EQ(events().lang, "SC");
  EXPECT_EQ(storedOnDisk(prefs::language), "SC");
}

}  // namespace
}  // namespace rehearse::test
