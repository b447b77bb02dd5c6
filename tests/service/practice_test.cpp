#include "service_fixture.h"

#include <regex>

namespace rehearse::service::testing {
namespace {

// The helpers return raw responses where tests need to look at refusals; createdId covers the
// successful path that other tests start from.
class Practice : public ServiceTest {
 protected:
  // The choices, the minutes included, are plain strings, so tests can send values the form itself
  // would not offer, such as moon or five.
  httplib::Result createPractice(const SignedIn& who, const std::string& slides,
                                 const std::string& scene, const std::string& minutes) {
    httplib::Params form = who.credentials();
    form.emplace("lang", "EN");
    form.emplace("action", "create");
    form.emplace("slides", slides);
    form.emplace("scene", scene);
    form.emplace("esttime", minutes);
    return client().Post("/site/speaking/vr_landing.php", form);
  }
  // The form answers with a redirect to a GET of the landing page, which sends the command.
  std::string createdId(const SignedIn& who) {
    // Runs the whole creation with valid choices and returns the new record's id as text, or an
    // empty string if a step fails. Callers should check for empty before relying on it.
    auto res = createPractice(who, "pitch", "business", "5");
    EXPECT_TRUE(res && res->status == 303);
    if (!res) return {};
    std::string location = res->get_header_value("Location");
    std::string site = "http://127.0.0.1:" + std::to_string(port_) + "/site/";
    EXPECT_TRUE(location.starts_with(site + "speaking/vr_landing.php?created=")) << location;
    // The client wants a path, not a full address. The prefix ends in /site/, which is 6
    // characters long, so cutting at its size minus 6 keeps the path from /site/ onwards.
    auto page = client().Get(location.substr(site.size() - 6));
    EXPECT_TRUE(page && page->status == 200);
    std::smatch m;
    // The question mark is escaped to match literally, and the group captures the digits of the
    // id.
    static const std::regex command("href=\"practice://create\\?recordid=([0-9]+)\"");
    if (!page || !std::regex_search(page->body, m, command)) return {};
    // The command appears both as a link and in a script that follows it at once; the two must
    // name the same record.
    EXPECT_NE(
        page->body.find("window.location.href = \"practice://create?recordid=" + m[1].str() + "\""),
        std::string::npos);
    EXPECT_NE(page->body.find("href=\"forum://open\""), std::string::npos);
    return m[1];
  }
  // This call is a GET, so the credentials travel in the query string instead of a form.
  httplib::Result record(const SignedIn& who, const std::string& id) {
    return client().Get("/service/api/get_speak_vr_practice_record.php?recordid=" + id + "&" +
                        who.identity());
  }
  httplib::Result uploadSpeaking(const SignedIn& who, const std::string& recordid) {
    // Each item holds a field name, its content, a file name and a content type. An empty file
    // name marks a plain text field. In place of a module and exercise, this upload names the
    // practice it belongs to.
    httplib::MultipartFormDataItems items = {
        {"audio", "speech", "presentation0.mp3", "application/octet-stream"},
        {"deviceid", who.deviceid, "", ""},
        {"token", who.token, "", ""},
        {"recordid", recordid, "", ""},
        {"audiotext", "my speech", "", ""},
        {"userid", who.userid, "", ""},
    };
    return client().Post("/site/api/upload_speaking_audio.php", items);
  }
};

TEST_F(Practice, LandingPageOffersSlidesRoomsTimeAndTheForumCommand) {
  auto ann = signUp("Ann", "ann@example.org");
  auto page = client().Get("/site/speaking/vr_landing.php?" + ann.identity("TC"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The page is requested in TC, so the language attribute and the title must be the Chinese ones,
  // while the field names and values stay the same.
  for (const char* expected :
       {"name=\"slides\"", "value=\"pitch\"", "value=\"business\"", "value=\"hall\"",
        "name=\"esttime\"", "href=\"forum://open\"", "VR 練習", "lang=\"zh-Hant\""})
    EXPECT_NE(page->body.find(expected), std::string::npos) << expected;
}

TEST_F(Practice, CreatingAPracticeSendsThePracticeCommandAndTheRecordReadsAsTheAppExpects) {
  auto ann = signUp("Ann", "ann@example.org");
  auto id = createdId(ann);
  ASSERT_FALSE(id.empty());
  auto res = record(ann, id);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto reply = nlohmann::json::parse(res->body);
  EXPECT_EQ(reply["status_message"], "ok");
  std::string media = "http://127.0.0.1:" + std::to_string(port_) + "/media/";
  EXPECT_EQ(reply["resourcesBaseURL"], media);
  ASSERT_EQ(reply["galleries"].size(), 1u);
  const auto& g = reply["galleries"][0];
  // The count is exact, so adding a field to the reply breaks this test as well as removing one.
  EXPECT_EQ(g.size(), 6u);
  // JSON types are checked apart from values: ID and numberOfPages must be numbers, but esttime
  // must be a string even though it holds one.
  ASSERT_TRUE(g["ID"].is_number_integer());
  EXPECT_EQ(g["ID"].get<std::int64_t>(), std::stoll(id));
  ASSERT_TRUE(g["numberOfPages"].is_number_integer());
  EXPECT_EQ(g["numberOfPages"], 3);
  EXPECT_EQ(g["path"], "slides/pitch/");
  EXPECT_EQ(g["extension"], "jpg");
  EXPECT_EQ(g["scene"], "business");
  ASSERT_TRUE(g["esttime"].is_string());
  EXPECT_EQ(g["esttime"], "5");

  // Builds a slide address from the reply: slides/pitch/ plus 0. plus jpg gives
  // /media/slides/pitch/0.jpg. The path has to end in a slash, and slide numbering starts at 0.
  auto slide = client().Get("/media/" + g["path"].get<std::string>() + "0." +
                            g["extension"].get<std::string>());
  ASSERT_TRUE(slide);
  EXPECT_EQ(slide->status, 200);
  EXPECT_EQ(slide->get_header_value("Content-Type"), "image/jpeg");
}

TEST_F(Practice, TheLandingPageSendsTheCommandOnlyForTheCallersOwnNewRecord) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  auto id = createdId(ann);
  // Bob is properly signed in, so he gets the normal page with status 200; Ann's id in created
  // simply has no effect for him.
  auto page = client().Get("/site/speaking/vr_landing.php?created=" + id + "&" + bob.identity());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find("practice://"), std::string::npos);
}

TEST_F(Practice, RecordOfAnotherUserOrWithRefusedTokenIsNotGiven) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  auto id = createdId(ann);
  SignedIn stale = ann;
  stale.token = "stale";
  // The cases are someone else's record, a stale token, an id that is not a number and an empty
  // id.
  for (const auto& [who, recordid] :
       {std::pair{bob, id}, std::pair{stale, id}, std::pair{ann, std::string("x")},
        std::pair{ann, std::string("")}}) {
    auto res = record(who, recordid);
    ASSERT_TRUE(res);
    // Only the error range is required here, not a particular code for each case.
    EXPECT_GE(res->status, 400);
    EXPECT_NE(nlohmann::json::parse(res->body)["status_message"], "ok");
  }
}

TEST_F(Practice, InvalidChoicesAreShownAgainWithAMessageAndCreateNothing) {
  auto ann = signUp("Ann", "ann@example.org");
  // One choice is wrong in each row: an unknown slide set, an unknown room, then minutes of 0, 61
  // and a word.
  const std::array<std::string, 3> cases[] = {
      {"nosuchset", "business", "5"}, {"pitch", "moon", "5"},    {"pitch", "hall", "0"},
      {"pitch", "hall", "61"},        {"pitch", "hall", "five"},
  };
  for (const auto& [slides, scene, minutes] : cases) {
    auto res = createPractice(ann, slides, scene, minutes);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_NE(res->body.find("class=\"error\""), std::string::npos);
    EXPECT_EQ(res->body.find("practice://"), std::string::npos);
  }
  EXPECT_EQ(count("practices"), 0);
}

TEST_F(Practice, SpeakingUploadNeedsTheCallersOwnPracticeAndCanBeSharedToTheSpeakingForum) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  auto id = createdId(ann);
  SignedIn stale = ann;
  stale.token = "stale";
  // A practice owned by someone else reads as not found (404), a stale token gives 401, and an
  // empty or non-numeric id gives 400.
  const std::tuple<SignedIn, std::string, int> refusals[] = {
      {bob, id, 404}, {stale, id, 401}, {ann, "", 400}, {ann, "x", 400}};
  for (const auto& [who, recordid, status] : refusals) {
    auto refused = uploadSpeaking(who, recordid);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, status) << recordid;
    EXPECT_NE(nlohmann::json::parse(refused->body)["status_message"], "ok");
  }
  EXPECT_EQ(count("recordings"), 0);
  // A refused upload must leave no partly received file behind either.
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);

  auto res = uploadSpeaking(ann, id);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto reply = nlohmann::json::parse(res->body);
  EXPECT_EQ(reply["status_message"], "ok");
  // The upload reply gives the id as a string, hence the conversion before the lookup.
  auto recording = ctx_->recordings.find(std::stoll(reply["id"].get<std::string>()));
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->practiceId, std::stoll(id));
  EXPECT_EQ(recording->transcript, "my speech");

  httplib::Params share = ann.credentials();
  share.emplace("lang", "EN");
  share.emplace("action", "share");
  // Sharing takes the recording's id, not the practice's id that was sent with the upload.
  share.emplace("recordingid", std::to_string(recording->id));
  auto shared = client().Post("/site/speaking/vr_landing.php", share);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->status, 303);
  // Read as Bob, because sharing is what makes Ann's recording visible to other users.
  auto forum = client().Get("/site/speaking/forum.php?" + bob.identity());
  ASSERT_TRUE(forum);
  EXPECT_NE(forum->body.find(recording->file), std::string::npos);
  EXPECT_NE(forum->body.find("my speech"), std::string::npos);
}

}  // namespace
}  // namespace rehearse::service::testing
