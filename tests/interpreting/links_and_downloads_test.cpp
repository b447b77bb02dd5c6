// The questionnaire and survey panels, whose links leave the app or open in it by their
// scheme, and the module's documents, each downloaded and handed to the share sheet.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

// Taps links and document buttons and checks where each one ends up: the simulated browser, the
// in-app web view, or the downloads folder and the share sheet. Link addresses come from the two
// tables below and are looked up by key; document addresses come from the catalogue and are joined
// to its media base. The set-up scripts the standard replies first and then its own, and single
// tests add exact replies before they open the module.
const std::string questionnaires = R"({"q1":"pops://forms.test/q1://ignored",)"
                                   R"("q2":"pop://forms.test/q2","q3":"https://forms.test/q3?f=1"})";
const std::string surveys = R"({"s1":"pops://forms.test/s1","s2":"pop://forms.test/s2",)"
                            R"("s3":"https://forms.test/s3?f=2"})";
const std::string moduleHome = at::module;

std::string link(const std::string& panel, const std::string& content, int i) {
  return at::root + "/" + panel + "/" + content + "/btnLink" + std::to_string(i);
}

// Gives an empty string when the file cannot be opened, so a missing download shows up as a plain
// mismatch.
std::string contents(const std::filesystem::path& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// Exercises 1 and 2 of module 2 offer STTT documents of the same file name.
std::string sameNamedDocuments() {
  // The quotes are part of the searched text, so only the whole array element is replaced. Element
  // 6 must exist in the sample: a failed find would make replace throw.
  std::string catalogue = sampleCatalogue();
  for (auto [from, to] : {std::pair{"\"m2-ex1-6\"", "\"docs/one/sttt.pdf\""},
                          std::pair{"\"m2-ex2-6\"", "\"docs/two/sttt.pdf\""}})
    catalogue.replace(catalogue.find(from), std::string(from).size(), to);
  return catalogue;
}

class LinksAndDownloads : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments(sameNamedDocuments());
    // scriptDocuments has already set replies for these two addresses, so these must come after it
    // to take their place.
    h.http().reply(questionnaireUrl, SimReply::ok(questionnaires));
    h.http().reply(surveyUrl, SimReply::ok(surveys));
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    // Answers any document by prefix. Tests that need other content or a failure add a reply for
    // the exact address, which has to win over this one.
    h.http().replyPrefix("https://media.test/", SimReply::ok("document"));
  }
  std::filesystem::path downloaded(const std::string& name) {
    return h.dataDir() / "downloads" / name;
  }
};

TEST_F(LinksAndDownloads, LinksOfTheThreeFormsOpenOutsideOrInTheAppWithTheIdentity) {
  struct Case {
    std::string panel, content, button;
    int link;
    std::string browser, inApp;
  };
  // pops turns into https and pop into http, both for the browser, while a plain https address
  // opens in the app with the identity added. In q1 the part from the second :// on is dropped.
  // The third links already have a query, such as ?f=1, so the identity is joined with &.
  const Case cases[] = {
      {"panelQuestionnaire", "questionnaireContent", "btnQuestionnaire", 1,
       "https://forms.test/q1", ""},
      {"panelQuestionnaire", "questionnaireContent", "btnQuestionnaire", 2,
       "http://forms.test/q2", ""},
      {"panelQuestionnaire", "questionnaireContent", "btnQuestionnaire", 3, "",
       "https://forms.test/q3?f=1" + identitySuffix},
      {"panelSurvey", "surveyContent", "btnSurvey", 1, "https://forms.test/s1", ""},
      {"panelSurvey", "surveyContent", "btnSurvey", 2, "http://forms.test/s2", ""},
      {"panelSurvey", "surveyContent", "btnSurvey", 3, "",
       "https://forms.test/s3?f=2" + identitySuffix},
  };
  openModule(2);
  for (const Case& c : cases) {
    std::string what = c.panel + " link " + std::to_string(c.link);
    tapAndWait(moduleHome + "/" + c.button);
    ASSERT_TRUE(h.isOpen(at::root + "/" + c.panel)) << what;
    EXPECT_FALSE(h.isOpen(at::module)) << what;
    // Cleared in each round, so the comparison below sees only this tap's address.
    h.browser().opened.clear();
    std::size_t loads = view().loads.size();
    tapAndWait(link(c.panel, c.content, c.link));
    if (c.browser.empty()) {
      EXPECT_TRUE(h.browser().opened.empty()) << what;
      EXPECT_EQ(view().loads.size(), loads + 1) << what;
      EXPECT_EQ(lastLoad(), c.inApp) << what;
      EXPECT_EQ(h.webView("webview").frames.back(),
                rectOf("Canvas/fullscreenWebviewRefRect")) << what;
    } else {
      EXPECT_EQ(h.browser().opened, std::vector<std::string>{c.browser}) << what;
      EXPECT_EQ(view().loads.size(), loads) << what;
    }
    // A single back reaches the module's home, even when the link has opened a page in the web
    // view.
    tapAndWait(at::back);
    EXPECT_TRUE(h.isOpen(at::module)) << what;
  }
}

TEST_F(LinksAndDownloads, AMissingLinkOrTableLeavesTheTapWithoutEffect) {
  // Leaves the survey without a table at all, while the questionnaire has one that lacks the key
  // nope: two different ways to find no address.
  h.http().reply(surveyUrl, SimReply::connectionFailure("refused"));
  openModule(2);
  tapAndWait(moduleHome + "/btnSurvey");
  tapAndWait(link("panelSurvey", "surveyContent", 1));
  events().questionnaireLinkTapped("nope");
  h.advance(0.5);
  EXPECT_TRUE(h.browser().opened.empty());
  EXPECT_TRUE(h.shareSheet().shared.empty());
}

// A download is stored under the last part of its address alone, so docs/one/sttt.pdf and
// docs/two/sttt.pdf share one file and the later one replaces the earlier. The full address in the
// log still tells them apart.
TEST_F(LinksAndDownloads, TwoSTTTsOfTheSameNameLeaveTheSecondWithTheirLogAndActivity) {
  h.http().reply("https://media.test/docs/one/sttt.pdf", SimReply::ok("first"));
  h.http().reply("https://media.test/docs/two/sttt.pdf", SimReply::ok("second"));
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  for (const std::string ex : {"btnEx1", "btnEx2"}) {
    tapAndWait(at::icon(ex));
    tapAndWait(at::icon("btnAnswers"));
    tapAndWait(at::answers + "/btnSTTTx");
    // Closes the answers, which hide the practice icons the next round needs.
    tapAndWait(at::back);
  }
  EXPECT_EQ(contents(downloaded("sttt.pdf")), "second");
  ASSERT_EQ(h.shareSheet().shared.size(), 2u);
  EXPECT_EQ(h.shareSheet().shared[1].file, downloaded("sttt.pdf"));
  EXPECT_EQ(h.shareSheet().shared[1].subject, "Save or share file");
  EXPECT_EQ(h.shareSheet().shared[1].text, "Please select app for saving or sharing sttt.pdf");
  EXPECT_TRUE(h.logged("STTT https://media.test/docs/one/sttt.pdf"));
  EXPECT_TRUE(h.logged("STTT https://media.test/docs/two/sttt.pdf"));
  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().field("op"), "download_sttt");
  EXPECT_EQ(logged.back().field("ex"), "ex2_elementary");
  EXPECT_FALSE(h.isOpen(at::loading));
}

// Seventh is the zero-based index. No exercise has been chosen, so the first one applies and gives
// m2-ex1-7, which has no folder part and so is the file name as well.
TEST_F(LinksAndDownloads, TheSelfAssessmentFormIsTheExercisesSeventhItem) {
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnAnswers"));
  tapAndWait(at::answers + "/btnAssessForm");
  EXPECT_TRUE(h.logged("Assess Form https://media.test/m2-ex1-7"));
  ASSERT_EQ(h.shareSheet().shared.size(), 1u);
  EXPECT_EQ(h.shareSheet().shared[0].file, downloaded("m2-ex1-7"));
  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().field("op"), "download_selfaccessmentform");
}

TEST_F(LinksAndDownloads, TheExamplesDocumentsFollowTheLastExampleShown) {
  openModule(1);
  // Called directly, as the buttons stay hidden until an example is open. With none shown yet, the
  // first example's documents are taken.
  events().goGlossary();
  events().goSTTT();
  h.advance(0.5);
  tapAndWait(at::bottomMenu(2));
  tapAndWait(at::example2);
  tapAndWait(at::glossary2);
  tapAndWait(at::sttt);
  // Comparing the whole list checks the order and also rules out an extra download.
  std::vector<std::string> gets;
  for (auto& sent : h.http().requests())
    if (sent.request.url.starts_with("https://media.test/")) gets.push_back(sent.request.url);
  EXPECT_EQ(gets, (std::vector<std::string>{"https://media.test/docs/m1-glossary1.pdf",
                                            "https://media.test/docs/m1-sttt1.pdf",
                                            "https://media.test/docs/m1-glossary2.pdf",
                                            "https://media.test/docs/m1-sttt2.pdf"}));
}

TEST_F(LinksAndDownloads, AFailedDownloadIsLoggedAndNothingIsShared) {
  h.http().reply("https://media.test/m2-ex1-7", SimReply::connectionFailure("no route"));
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnAnswers"));
  tapAndWait(at::answers + "/btnAssessForm");
  EXPECT_TRUE(h.logContains("no route"));
  EXPECT_TRUE(h.shareSheet().shared.empty());
  EXPECT_FALSE(std::filesystem::exists(downloaded("m2-ex1-7")));
  // A failure has to close the loading panel too, not just a finished download.
  EXPECT_FALSE(h.isOpen(at::loading));
}

}  // namespace
}  // namespace rehearse::test
