/*
 * Fetches the service's HTML pages over HTTP and checks status, content type and fragments of
 * markup. A typical test signs a user up through the fixture, appends that user's identity to a
 * page address as query parameters, and searches the returned body for exact text. Forms are
 * posted straight through the client, because the shared helper does GET requests. Where a page's
 * text does not prove the result, tests go on to sign in with the new account, count database
 * rows, or read and seed state through ctx_.
 */
#include "service_fixture.h"

#include "service/html.h"

#include <tuple>

namespace rehearse::service::testing {
namespace {

class Pages : public ServiceTest {
 protected:
  // Fetches a page and checks that it answers with the expected status and as UTF-8 HTML, error
  // pages included. It uses EXPECT because the fatal ASSERT macros cannot be used in a function
  // that returns a value. The path is sent as given, so callers must percent-encode special
  // characters themselves.
  std::string get(const std::string& path, int expectedStatus = 200) {
    auto res = client().Get(path);
    EXPECT_TRUE(res) << path;
    // With no response there is nothing to dereference. The empty body makes later positive checks
    // fail, while negative ones pass, but the expectation above has already failed the test.
    if (!res) return {};
    EXPECT_EQ(res->status, expectedStatus) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    return res->body;
  }
  // The match is byte for byte, so attribute order, quoting and spacing in the expected fragments
  // all count.
  static bool has(const std::string& body, const std::string& part) {
    return body.find(part) != std::string::npos;
  }
};

TEST_F(Pages, MenuLinksSendTheCommandsOfTheWebViewShell) {
  auto ann = signUp("Ann", "ann@example.org");
  auto body = get("/service/menu.php?" + ann.identity());
  // The port is known only once the service runs, so absolute links are put together here.
  std::string host = "127.0.0.1:" + std::to_string(port_);
  // The expected text leaves off the closing quote of each href, so a link may carry more after
  // the part shown. The ampersands are written as &amp; because they sit inside an HTML attribute.
  for (const std::string& href :
       {std::string("close://menu"),
        "open://" + host + "/site/news.php?lang=EN&amp;deviceid=device-1&amp;token=" + ann.token,
        std::string("pop://example.org/"), std::string("pops://example.org/privacy"),
        "download://" + host + "/media/docs/user-guide.pdf", std::string("signout://")})
    EXPECT_TRUE(has(body, "href=\"" + href)) << href;
  EXPECT_TRUE(has(body, "Ann"));
}

TEST_F(Pages, PagesFollowTheLanguageCode) {
  auto ann = signUp("Ann", "ann@example.org");
  // XX stands for a code with no texts of its own and must fall back to the English page.
  const std::pair<std::string, std::string> cases[] = {{"EN", "<h1>Menu</h1>"},
                                                       {"TC", "<h1>選單</h1>"},
                                                       {"SC", "<h1>菜单</h1>"},
                                                       {"XX", "<h1>Menu</h1>"}};
  for (const auto& [lang, title] : cases)
    EXPECT_TRUE(has(get("/service/menu.php?" + ann.identity(lang)), title)) << lang;
  EXPECT_TRUE(has(get("/site/news.php?" + ann.identity("SC")), "新的练习材料"));
}

TEST_F(Pages, PagesWithUserDataRefuseAStaleTokenAndOfferSignOut) {
  auto ann = signUp("Ann", "ann@example.org");
  // The copy keeps a valid user and device id, so the refusal can come from the token alone.
  SignedIn stale = ann;
  stale.token = "stale";
  // Each path ends in a question mark or an ampersand, so the identity can be appended directly.
  // No recording exists in this test, so a 401 for recordid=1, not a 404, shows that the sign-in
  // is checked before the record is looked up.
  for (const std::string& path :
       {std::string("/service/menu.php?"), std::string("/service/interpreting/forum.php?module=1&"),
        std::string("/site/speaking/forum.php?"), std::string("/site/speaking/vr_landing.php?"),
        std::string("/site/interpreting/voice_analysis.php?recordid=1&")}) {
    auto body = get(path + stale.identity(), 401);
    EXPECT_TRUE(has(body, "href=\"signout://\"")) << path;
    // The refusal page must not give away the name belonging to the user id that was sent.
    EXPECT_FALSE(has(body, "Ann")) << path;
  }
}

// Covers two places where user text reaches a page: the display name as text, and the device id,
// which comes back from the request itself.
TEST_F(Pages, UserTextIsEscapedInPages) {
  auto mallory = signUp("<script>alert(1)</script>", "m@example.org");
  auto body = get("/service/menu.php?" + mallory.identity());
  EXPECT_FALSE(has(body, "<script>alert"));
  EXPECT_TRUE(has(body, "&lt;script&gt;alert(1)&lt;/script&gt;"));
  SignedIn odd = mallory;
  // Unescaped inside an attribute, this value would close the quote and the tag and then open a
  // bold element.
  odd.deviceid = "\"><b>x";
  // The landing page is requested with this device id, so a token is first obtained by logging in
  // with the same id. The password has to match the one signUp gave the account: password-of-
  // followed by the name.
  auto again = client().Post("/service/api/login.php",
                             httplib::Params{{"email", "m@example.org"},
                                             {"pw", "password-of-<script>alert(1)</script>"},
                                             {"deviceid", odd.deviceid}});
  odd.token = nlohmann::json::parse(again->body)["token"];
  // %22%3E%3Cb%3Ex is the percent-encoded form of the device id set above.
  auto landing =
      get("/site/speaking/vr_landing.php?lang=EN&deviceid=%22%3E%3Cb%3Ex&token=" + odd.token +
          "&userid=" + odd.userid);
  EXPECT_FALSE(has(landing, "\"><b>x"));
  // Finding the escaped form proves that the page really prints the value; its raw form being
  // absent would not show that.
  EXPECT_TRUE(has(landing, "&quot;&gt;&lt;b&gt;x"));
}

TEST_F(Pages, VoiceAnalysisShowsRecordingTranscriptDurationAndSpeakingRate) {
  auto ann = signUp("Ann", "ann@example.org");
  // Twenty words, with ten and eleven parted by a line break alone, so the count must split on
  // newlines as well as spaces. The last word is in angle brackets to check escaping and still
  // counts as one word.
  std::string words =
      "one two three four five six seven eight nine ten\neleven twelve thirteen fourteen fifteen "
      "sixteen seventeen eighteen nineteen <twenty>\n";
  // Ten seconds of audio with 20 words gives 20 * 60 / 10 = 120 words per minute, the rate
  // expected below.
  auto res = uploadAudio(ann, mp3Frames(10.0), "2", "ex1_elementary", words);
  ASSERT_TRUE(res && res->status == 200);
  std::string id = nlohmann::json::parse(res->body)["id"];
  auto body = get("/site/interpreting/voice_analysis.php?recordid=" + id + "&" + ann.identity());
  EXPECT_TRUE(has(body, "<audio controls"));
  // The stored file name is read from the service's own record, as the upload reply is used here
  // just for its id.
  EXPECT_TRUE(has(body, ctx_->recordings.find(std::stoll(id))->file));
  EXPECT_TRUE(has(body, "<dd id=\"duration\">10.0 seconds</dd>"));
  EXPECT_TRUE(has(body, "<dd id=\"words\">20</dd>"));
  EXPECT_TRUE(has(body, "<dd id=\"rate\">120 words per minute</dd>"));
  // A line break in the transcript becomes a br element, so the lines stay apart on the page.
  EXPECT_TRUE(has(body, "ten<br>eleven"));
  EXPECT_TRUE(has(body, "&lt;twenty&gt;"));
  EXPECT_TRUE(has(body, "href=\"close://"));

  // Another user's recording is answered as not found, not as forbidden. The search for the bare
  // word twenty would catch the transcript whether or not its brackets were escaped.
  auto bob = signUp("Bob", "bob@example.org");
  auto refused =
      get("/site/interpreting/voice_analysis.php?recordid=" + id + "&" + bob.identity(), 404);
  EXPECT_FALSE(has(refused, "twenty"));
}

TEST_F(Pages, CreateAccountFormMakesAnAccountThatCanSignIn) {
  auto form = get("/service/create_account.php");
  for (const char* input :
       {"name=\"name\"", "name=\"email\"", "name=\"password\"", "method=\"post\"", "close://"})
    EXPECT_TRUE(has(form, input)) << input;
  // Posted without credentials, since the visitor has no account yet.
  auto created = client().Post(
      "/service/create_account.php",
      httplib::Params{{"name", "Cy"}, {"email", "cy@example.org"}, {"password", "long enough"}});
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 200);
  EXPECT_TRUE(has(created->body, "close://account"));
  // Logging in with the same address and password proves that the account was stored and works,
  // which the page text alone cannot do.
  EXPECT_EQ(post("/service/api/login.php", {{"email", "cy@example.org"},
                                            {"pw", "long enough"},
                                            {"deviceid", "d"}})["status_message"],
            "ok");
}

TEST_F(Pages, CreateAccountShowsTheFormAgainWithTheReason) {
  // Created directly, so that the first case meets an address already in use and the final count
  // starts from one known user.
  ctx_->accounts.createUser("taken@example.org", "Taken", "long enough");
  // Each row breaks one rule, so the message can be tied to its cause. For instance, short has 5
  // characters where at least 8 are asked for, while the other rows use an 11-character password.
  const std::pair<httplib::Params, std::string> cases[] = {
      {{{"name", "<x>"}, {"email", "taken@example.org"}, {"password", "long enough"}},
       "already exists"},
      {{{"name", "Dee"}, {"email", "dee@example.org"}, {"password", "short"}}, "at least 8"},
      {{{"name", "Dee"}, {"email", "not-an-address"}, {"password", "long enough"}}, "valid e-mail"},
      {{{"name", ""}, {"email", "dee@example.org"}, {"password", "long enough"}}, "your name"},
  };
  for (const auto& [form, reason] : cases) {
    auto res = client().Post("/service/create_account.php", form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_TRUE(has(res->body, reason)) << reason;
    // The refused form may fill in what was typed, but not as raw markup. The first row, whose
    // name is <x>, is the one that exercises this.
    EXPECT_FALSE(has(res->body, "value=\"<x>\""));
  }
  // The seeded user is still the only row, so none of the refused forms made an account.
  EXPECT_EQ(count("users"), 1);
}

// If the two answers differed, anyone could find out which addresses have accounts.
TEST_F(Pages, ForgotPasswordAnswersAlikeForKnownAndUnknownAddresses) {
  ctx_->accounts.createUser("ann@example.org", "Ann", "long enough");
  EXPECT_TRUE(has(get("/service/forgot_password.php?lang=TC"), "忘記密碼"));
  auto known =
      client().Post("/service/forgot_password.php", httplib::Params{{"email", "ann@example.org"}});
  auto unknown =
      client().Post("/service/forgot_password.php", httplib::Params{{"email", "zed@example.org"}});
  ASSERT_TRUE(known && unknown);
  // The whole bodies are compared, so even a small difference in wording, or an echoed address,
  // would fail.
  EXPECT_EQ(known->body, unknown->body);
}

// Page ids select titles in the requested language, and an id that is not in the catalogue leads
// to an ordinary page saying so.
TEST_F(Pages, CataloguePagesAndTheNoContentPage) {
  auto ann = signUp("Ann", "ann@example.org");
  EXPECT_TRUE(has(get("/service/interpreting/page.php?id=m2-content&" + ann.identity("TC")),
                  "第2單元：學習內容"));
  EXPECT_TRUE(has(get("/service/speaking/page.php?id=s1-exercises&" + ann.identity()),
                  "Module 1: Exercises"));
  // The no-content address carries lang twice; the first one counts.
  auto none = get("/service/nocontent.php?lang=TC&page=answer&" + ann.identity("TC"));
  EXPECT_TRUE(has(none, "沒有內容"));
  EXPECT_TRUE(has(none, "答案"));
  // The second id decodes to ../secret and must be treated as just another unknown id. The third
  // differs from a real id in case alone, so ids are case-sensitive. These requests carry no
  // identity and still expect status 200, so the pages need no sign-in.
  for (const char* id : {"nosuchpage", "..%2Fsecret", "M2-CONTENT"})
    EXPECT_TRUE(has(get(std::string("/service/interpreting/page.php?id=") + id + "&lang=EN"),
                    "<h1>No content</h1>"))
        << id;
}

// What a reader sees: the page without its tags (and so without attributes such as a hidden
// input's value).
std::string visibleText(const std::string& html) {
  // Collects the characters outside tags. Entities such as &lt; are copied as they are, not
  // decoded.
  std::string out;
  bool inTag = false;
  for (char c : html) {
    // The order of the three checks drops both brackets: < switches copying off before the append,
    // and > switches it on again after it. For example, <b>x</b> yields x.
    if (c == '<') inTag = true;
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  return out;
}

TEST_F(Pages, QuestionnaireShowsTheFormsTitleNeverItsId) {
  auto ann = signUp("Ann", "ann@example.org");
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"interpreting-questionnaire-1", "EN", "<h1>Interpreting course: questionnaire</h1>"},
      {"interpreting-survey-1", "TC", "<h1>傳譯課程意見調查</h1>"},
      {"speaking-questionnaire-1", "SC", "<h1>公众演讲问卷</h1>"},
      {"speaking-survey-1", "EN", "<h1>Public speaking: survey</h1>"},
      // A form the content does not list gets the page's own title, and its id stays hidden.
      {"unlisted-form-7", "TC", "<h1>問卷</h1>"},
      {"\"><b>x", "EN", "<h1>Questionnaire</h1>"},
  };
  for (const auto& [id, lang, title] : cases) {
    // The id is encoded because the last case contains a quote and angle brackets, which may not
    // appear raw in a query string.
    auto page = get("/service/questionnaire.php?form=" + httplib::detail::encode_query_param(id) +
                    "&" + ann.identity(lang));
    EXPECT_TRUE(has(page, title)) << id;
    // Tags are stripped first, since the id is allowed in the hidden input and must be absent from
    // the text a reader sees.
    EXPECT_FALSE(has(visibleText(page), id)) << id;
    // The hidden input carries the id, escaped for an attribute, so the posted answers can name
    // their form even when it is unlisted.
    EXPECT_TRUE(has(page, "name=\"form\" value=\"" + escapeHtml(id) + "\"")) << id;
  }
}

TEST_F(Pages, QuestionnaireScalesSayWhatEachPointMeans) {
  auto ann = signUp("Ann", "ann@example.org");
  // The meanings are listed from point 1 to point 5, and the loop below relies on that order.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"EN", {"Strongly disagree", "Disagree", "Neither agree nor disagree", "Agree",
              "Strongly agree"}},
      {"TC", {"非常不同意", "不同意", "無意見", "同意", "非常同意"}},
      {"SC", {"非常不同意", "不同意", "无意见", "同意", "非常同意"}},
  };
  for (const auto& [lang, meanings] : cases) {
    auto page = get("/service/questionnaire.php?form=speaking-survey-1&" + ann.identity(lang));
    // Questions are numbered from 0 and points from 1, hence v - 1 as the index: point 1 in
    // English reads meanings[0], Strongly disagree.
    for (int q = 0; q < 3; ++q)
      for (int v = 1; v <= 5; ++v) {
        // The radio sits inside a label that holds its number and its meaning.
        std::string point = "<label><input type=\"radio\" name=\"q" + std::to_string(q) +
                            "\" value=\"" + std::to_string(v) + "\"><span class=\"point\">" +
                            std::to_string(v) + "</span><span>" + meanings[v - 1] +
                            "</span></label>";
        EXPECT_TRUE(has(page, point)) << lang << " q" << q << " " << v;
      }
  }
}

TEST_F(Pages, QuestionnaireTargetPageTakesAnswers) {
  // The answers are posted with no device id, token or user id, so this form is accepted without a
  // sign-in. The title on the thank-you page follows from the form and lang fields.
  auto res = client().Post("/service/questionnaire.php",
                           httplib::Params{{"form", "interpreting-survey-1"}, {"q0", "4"}, {"lang", "EN"}});
  ASSERT_TRUE(res);
  EXPECT_TRUE(has(res->body, "Thank you"));
  EXPECT_TRUE(has(res->body, "<h1>Interpreting course: survey</h1>"));
  EXPECT_TRUE(has(res->body, "href=\"close://questionnaire\""));
}

TEST_F(Pages, EveryPageLinksTheSharedStylesheet) {
  auto sheet = client().Get("/service/pages.css");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->status, 200);
  EXPECT_EQ(sheet->get_header_value("Content-Type"), "text/css; charset=utf-8");
  EXPECT_TRUE(has(sheet->body, "fieldset.scale"));

  auto ann = signUp("Ann", "ann@example.org");
  // Refusals and not-found pages are listed next to normal ones, since they must share the same
  // head. A new page should be added here with the status it is expected to give.
  const std::pair<std::string, int> pages[] = {
      {"/service/menu.php?" + ann.identity(), 200},
      {"/service/menu.php?lang=EN&token=stale", 401},
      {"/site/news.php?" + ann.identity("TC"), 200},
      {"/service/interpreting/forum.php?module=1&" + ann.identity(), 200},
      {"/site/speaking/forum.php?" + ann.identity(), 200},
      {"/site/speaking/vr_landing.php?" + ann.identity("SC"), 200},
      {"/site/interpreting/voice_analysis.php?recordid=999&" + ann.identity(), 404},
      {"/service/create_account.php", 200},
      {"/service/forgot_password.php?lang=TC", 200},
      {"/service/nocontent.php?lang=EN&page=answer", 200},
      {"/service/interpreting/page.php?id=m2-content&lang=EN", 200},
      {"/service/speaking/page.php?id=s1-exercises&lang=SC", 200},
      {"/service/questionnaire.php?form=speaking-survey-1&" + ann.identity(), 200},
  };
  for (const auto& [path, status] : pages) {
    auto page = get(path, status);
    EXPECT_TRUE(has(page, "<link rel=\"stylesheet\" href=\"/service/pages.css\">")) << path;
    // The fragment stops after device-width without a closing quote, so further viewport settings
    // may follow.
    EXPECT_TRUE(has(page, "name=\"viewport\" content=\"width=device-width")) << path;
    // Styling belongs in the shared sheet, so a page with its own style element fails.
    EXPECT_FALSE(has(page, "<style")) << path;
  }
}

}  // namespace
}  // namespace rehearse::service::testing
