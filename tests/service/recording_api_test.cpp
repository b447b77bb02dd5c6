/*
 * Exercises the calls that upload, list, delete and share interpreting recordings, along with the
 * upload limit and the clean-up at start. A recording is a database row plus an audio file, so
 * tests check the replies and then compare row counts with the files in the recordings and
 * incoming directories. Helpers upload under one fixed module and exercise, and listing uses the
 * same pair by default. Later tests restart the service in place or lower its limit through the
 * configuration.
 */
#include "service_fixture.h"

#include "service/api_support.h"

namespace rehearse::service::testing {
namespace {

class RecordingApi : public ServiceTest {
 protected:
  // The default module and exercise match those used by stored(), so a plain call lists what that
  // helper uploaded.
  nlohmann::json savedRecords(const SignedIn& who, const std::string& module = "2",
                              const std::string& ex = "ex1_elementary") {
    auto form = who.credentials();
    form.emplace("module", module);
    form.emplace("ex", ex);
    return post("/service/api/get_saved_record.php", form);
  }
  // Delete and share take the same fields, so both go through here with a different path.
  nlohmann::json withRecord(const std::string& path, const SignedIn& who, const std::string& id) {
    auto form = who.credentials();
    form.emplace("module", "2");
    form.emplace("ex", "ex1_elementary");
    form.emplace("recordid", id);
    return post(path, form);
  }
  // Uploads a recording that is expected to succeed and returns its id, or an empty string if the
  // reply has none.
  std::string stored(const std::string& bytes, const SignedIn& who,
                     const std::string& transcript = "") {
    auto res = uploadAudio(who, bytes, "2", "ex1_elementary", transcript);
    // With no response there is no body to print, so the transport error is shown instead.
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : httplib::to_string(res.error()));
    return res ? nlohmann::json::parse(res->body).value("id", "") : "";
  }
  // Checks all three places an upload can leave traces: the row, the finished file and the partly
  // received one.
  void expectNothingStored() {
    EXPECT_EQ(count("recordings"), 0);
    EXPECT_EQ(filesIn(ctx_->recordingsDir), 0u);
    EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
  }
};

TEST_F(RecordingApi, UploadIsListedNewestFirstWithSavedTimeAndPlayableAudio) {
  auto ann = signUp("Ann", "ann@example.org");
  auto first = stored("first recording", ann);
  auto second = stored("second recording", ann, "hello\nworld\n");
  stored("other exercise", ann);  // listed under its own tag only
  // stored() always uses the same exercise, so the third upload is moved to another one directly
  // in the database. It is the newest row and therefore has the highest id.
  ctx_->db.execute(
      "UPDATE recordings SET ex = 'ex2_advanced' WHERE id = (SELECT MAX(id) FROM recordings)");

  auto reply = savedRecords(ann);
  EXPECT_EQ(reply["status_message"], "ok");
  ASSERT_EQ(reply["data"].size(), 2u);
  // The second upload comes first, so the list runs from newest to oldest.
  EXPECT_EQ(reply["data"][0]["id"], second);
  EXPECT_EQ(reply["data"][1]["id"], first);
  for (const auto& item : reply["data"]) {
    // Exactly three fields are expected: id, savedtime and audio, all of them strings.
    EXPECT_EQ(item.size(), 3u);
    EXPECT_TRUE(item["id"].is_string());
    EXPECT_TRUE(item["savedtime"].is_string());
    EXPECT_FALSE(item["savedtime"].get<std::string>().empty());
    ASSERT_TRUE(item["audio"].is_string());
  }
  std::string audio = reply["data"][0]["audio"];
  std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
  ASSERT_TRUE(audio.starts_with(prefix + "/service/recordings/"));
  // The listed address is absolute; taking off the scheme, host and port leaves the path that the
  // client needs.
  auto res = client().Get(audio.substr(prefix.size()));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "second recording");
  EXPECT_EQ(res->get_header_value("Content-Type"), "audio/mpeg");
  // The transcript is kept byte for byte, including its line breaks.
  EXPECT_EQ(ctx_->recordings.find(std::stoll(second))->transcript, "hello\nworld\n");
}

// An app whose first reply never arrived sends the same upload again: it is listed once, and
// the repeat is answered like the first send. Uploads without an id are each their own.
TEST_F(RecordingApi, ARepeatedUploadIdIsStoredOnce) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  // Expects a successful upload and returns its id. Because the repeat goes through the same
  // check, it too must be answered with 200.
  auto idOf = [](const httplib::Result& res) {
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : httplib::to_string(res.error()));
    return res ? nlohmann::json::parse(res->body).value("id", "") : "";
  };
  std::string first = idOf(uploadAudio(ann, "take one", "2", "ex1_elementary", "", "u-1"));
  EXPECT_EQ(idOf(uploadAudio(ann, "take one", "2", "ex1_elementary", "", "u-1")), first);
  // Upload ids are matched per user, so Bob's u-1 makes a new recording even though Ann has
  // already used that id.
  EXPECT_NE(idOf(uploadAudio(bob, "take one", "2", "ex1_elementary", "", "u-1")), first)
      << "another user's id is not Ann's";
  idOf(uploadAudio(ann, "no id"));
  idOf(uploadAudio(ann, "no id"));
  // Ann has one recording for u-1, sent twice, and two without an id, which makes 3. Bob's brings
  // the total to 4 rows and 4 files.
  EXPECT_EQ(savedRecords(ann)["data"].size(), 3u);
  EXPECT_EQ(count("recordings"), 4);
  EXPECT_EQ(filesIn(ctx_->recordingsDir), 4u);
  // The repeated upload sent its bytes again, and that surplus copy must be gone too.
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
}

TEST_F(RecordingApi, SavedRecordsOfAnotherUserAreNotListed) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  stored("ann's", ann);
  auto reply = savedRecords(bob);
  EXPECT_EQ(reply["status_message"], "ok");
  // A user without recordings gets an empty array, not a missing or null field.
  EXPECT_TRUE(reply["data"].is_array());
  EXPECT_TRUE(reply["data"].empty());
}

TEST_F(RecordingApi, UploadWithRefusedTokenOrMissingFieldsStoresNothing) {
  auto ann = signUp("Ann", "ann@example.org");
  SignedIn wrongToken = ann;
  wrongToken.token = "0123456789abcdef";
  SignedIn noToken = ann;
  noToken.token.clear();
  // The rows are a wrong token, an empty token, an empty module, an empty exercise and a module
  // that is not a number.
  struct Case {
    SignedIn who;
    std::string module, ex;
  } cases[] = {{wrongToken, "2", "ex1_elementary"},
               {noToken, "2", "ex1_elementary"},
               {ann, "", "ex1_elementary"},
               {ann, "2", ""},
               {ann, "two", "ex1_elementary"}};
  for (const auto& c : cases) {
    auto res = uploadAudio(c.who, "bytes", c.module, c.ex);
    ASSERT_TRUE(res);
    EXPECT_GE(res->status, 400);
    EXPECT_NE(nlohmann::json::parse(res->body)["status_message"], "ok");
  }
  // Checked once after all the cases, so a trace left by any one of them fails the test.
  expectNothingStored();
}

TEST_F(RecordingApi, MalformedOrIncompleteMultipartIsRefusedClearlyAndStoresNothing) {
  auto ann = signUp("Ann", "ann@example.org");
  // The parts are written by hand because the client's own multipart support builds complete
  // bodies, and these cases need broken ones. This block starts with a boundary and ends with a
  // line break, so a closing boundary can follow directly.
  std::string credentials =
      "--B\r\nContent-Disposition: form-data; name=\"deviceid\"\r\n\r\n" + ann.deviceid +
      "\r\n--B\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + ann.token +
      "\r\n--B\r\nContent-Disposition: form-data; name=\"userid\"\r\n\r\n" + ann.userid +
      "\r\n--B\r\nContent-Disposition: form-data; name=\"module\"\r\n\r\n2"
      "\r\n--B\r\nContent-Disposition: form-data; name=\"ex\"\r\n\r\nex1_elementary\r\n";
  // The audio part stops right after its bytes; each case adds the line break and decides what
  // comes next.
  std::string audio =
      "--B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"presentation0.mp3\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nMP3BYTES";
  // expect is a piece of the status message, so the reply has to tell the different mistakes apart
  // and not just refuse them.
  struct Case {
    std::string contentType, body, expect;
  } cases[] = {
      {"multipart/form-data; boundary=B", audio + "\r\n" + credentials,
       "malformed"},  // never closed
      {"multipart/form-data; boundary=B", credentials + "--B--\r\n",
       "missing file part"},  // no file
      {"multipart/form-data; boundary=B", "garbage without any boundary", "malformed"},
      {"multipart/form-data", audio + "\r\n" + credentials + "--B--\r\n",
       "malformed"},  // no boundary
      {"application/x-www-form-urlencoded", "deviceid=x&token=y", "multipart/form-data"},
      {"multipart/form-data; boundary=B",
       audio + "\r\n" + audio + "\r\n" + credentials + "--B--\r\n", "only one file part"},
  };
  for (const auto& c : cases) {
    // The body goes out exactly as written, with the content type given by the case.
    auto res = client().Post("/service/api/upload_audio.php", c.body, c.contentType.c_str());
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, 400) << c.body;
    auto reply = nlohmann::json::parse(res->body);
    EXPECT_NE(reply["status_message"].get<std::string>().find(c.expect), std::string::npos)
        << res->body;
  }
  expectNothingStored();
}

TEST_F(RecordingApi, DeleteRemovesOnlyTheCallersOwnRecordAndItsFile) {
  auto ann = signUp("Ann", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  auto id = stored("ann's recording", ann);
  // Bob sends a real id with his own valid sign-in, so the refusal rests on ownership.
  auto refused = withRecord("/service/api/delete_saved_record.php", bob, id);
  EXPECT_NE(refused["status_message"], "ok");
  EXPECT_EQ(savedRecords(ann)["data"].size(), 1u);
  EXPECT_EQ(filesIn(ctx_->recordingsDir), 1u);

  // An id that does not exist is reported as an error, not quietly accepted.
  EXPECT_NE(withRecord("/service/api/delete_saved_record.php", ann, "999")["status_message"], "ok");
  EXPECT_EQ(withRecord("/service/api/delete_saved_record.php", ann, id)["status_message"], "ok");
  EXPECT_TRUE(savedRecords(ann)["data"].empty());
  // The audio file has to go together with its row.
  EXPECT_EQ(filesIn(ctx_->recordingsDir), 0u);
}

TEST_F(RecordingApi, ShareToForumPostsOwnRecordsOnlyAndTheForumPageShowsThem) {
  // The name and the transcript both contain tags, so the forum page can be checked for escaping.
  auto ann = signUp("Ann <b>", "ann@example.org");
  auto bob = signUp("Bob", "bob@example.org");
  auto id = stored("ann's recording", ann, "good <i>evening</i>");
  EXPECT_NE(withRecord("/service/api/interpreting_share_to_forum.php", bob, id)["status_message"],
            "ok");
  EXPECT_EQ(count("forum_posts"), 0);
  EXPECT_EQ(withRecord("/service/api/interpreting_share_to_forum.php", ann, id)["status_message"],
            "ok");
  // Sharing the same recording again also answers ok but adds no second post, so an app may safely
  // repeat the call.
  EXPECT_EQ(withRecord("/service/api/interpreting_share_to_forum.php", ann, id)["status_message"],
            "ok");
  EXPECT_EQ(count("forum_posts"), 1);

  // Bob can read Ann's post here although he was not allowed to share or delete her recording.
  auto page = client().Get("/service/interpreting/forum.php?module=2&" + bob.identity());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<audio controls"), std::string::npos);
  EXPECT_NE(page->body.find(ctx_->recordings.find(std::stoll(id))->file), std::string::npos);
  EXPECT_NE(page->body.find("Ann &lt;b&gt;"), std::string::npos);
  EXPECT_NE(page->body.find("good &lt;i&gt;evening&lt;/i&gt;"), std::string::npos);
  EXPECT_EQ(page->body.find("<i>evening"), std::string::npos);

  // The recording was uploaded under module 2, so the forum of module 3 must not show it.
  auto otherModule = client().Get("/service/interpreting/forum.php?module=3&" + bob.identity());
  EXPECT_EQ(otherModule->body.find("<audio"), std::string::npos);
}

TEST_F(RecordingApi, SavedRecordCallsWithARefusedTokenChangeNothing) {
  auto ann = signUp("Ann", "ann@example.org");
  auto id = stored("x", ann);
  SignedIn stale = ann;
  stale.token = "stale";
  for (const char* path :
       {"/service/api/delete_saved_record.php", "/service/api/interpreting_share_to_forum.php"})
    EXPECT_EQ(withRecord(path, stale, id)["status_message"], kSignInRefused) << path;
  EXPECT_EQ(savedRecords(stale)["status_message"], kSignInRefused);
  // The recording is still there and no post was made, so neither call acted before refusing.
  EXPECT_EQ(count("recordings"), 1);
  EXPECT_EQ(count("forum_posts"), 0);
}

class UploadLimit : public RecordingApi {
 protected:
  // Sets the limit to 64 * 1024 = 65536 bytes, the number quoted in the expected message. Small
  // test uploads can then reach it.
  void adjust(ServiceConfig& config) override { config.uploadLimit = 64 * 1024; }
};

// Just over the limit is caught while the file arrives; far over it by the body's length.
TEST_F(UploadLimit, UploadOverTheLimitGetsAClearErrorAndStoresNothing) {
  auto ann = signUp("Ann", "ann@example.org");
  // The first size is 65537, one byte over the limit; the second is 3 MiB. Both must give the same
  // status and message although they are caught at different points.
  for (std::size_t size : {std::size_t{64 * 1024 + 1}, std::size_t{3 * 1024 * 1024}}) {
    auto res = uploadAudio(ann, std::string(size, 'a'));
    // A reply has to arrive even for the large body; a connection that is simply dropped would
    // fail here.
    ASSERT_TRUE(res) << size << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(nlohmann::json::parse(res->body)["status_message"],
              "upload too large: the limit is 65536 bytes");
  }
  expectNothingStored();
  // A file of exactly 65536 bytes is accepted. The request as a whole is larger, because of its
  // other fields and part headers, so the limit applies to the file and not to the body.
  auto atLimit = uploadAudio(ann, std::string(64 * 1024, 'a'));
  ASSERT_TRUE(atLimit);
  EXPECT_EQ(atLimit->status, 200);
}

}  // namespace
}  // namespace rehearse::service::testing

namespace rehearse::service::testing {
namespace {

// Each call names the field it misses; nothing is stored or changed.
TEST_F(RecordingApi, CallsWithAMissingFieldNameIt) {
  auto ann = signUp("Ann", "ann@example.org");
  auto id = stored("kept", ann);
  // extra holds the fields sent besides the credentials. The share row leaves out ex as well as
  // recordid, yet recordid is the field that must be named.
  struct Case {
    std::string path;
    httplib::Params extra;
    std::string missing;
  } cases[] = {
      {"/service/api/get_saved_record.php", {{"ex", "ex1_elementary"}}, "module"},
      {"/service/api/get_saved_record.php", {{"module", "2"}}, "ex"},
      {"/service/api/delete_saved_record.php",
       {{"module", "2"}, {"ex", "ex1_elementary"}},
       "recordid"},
      {"/service/api/interpreting_share_to_forum.php", {{"module", "2"}}, "recordid"},
      {"/service/api/userlog.php", {{"module", "2"}, {"op", "vr"}}, "category"},
      {"/service/api/userlog.php", {{"category", "interpreting"}, {"op", "vr"}}, "module"},
  };
  for (const auto& c : cases) {
    // The credentials are valid, so the call gets past the sign-in and fails on the missing field.
    auto form = ann.credentials();
    form.insert(c.extra.begin(), c.extra.end());
    int status = 0;
    auto reply = post(c.path, form, &status);
    EXPECT_EQ(status, 400) << c.path;
    EXPECT_EQ(reply["status_message"], "missing field: " + c.missing) << c.path;
  }
  // This call is a GET with its fields in the query, so it cannot go through the loop of posts
  // above.
  auto record = client().Get("/service/api/get_speak_vr_practice_record.php?" + ann.identity());
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(record->body)["status_message"], "missing field: recordid");
  // The recording uploaded at the start is the only one, and the incomplete calls left no forum
  // post or log entry.
  EXPECT_EQ(count("recordings"), 1);
  EXPECT_EQ(count("forum_posts"), 0);
  EXPECT_EQ(count("activity_log"), 0);
}

}  // namespace
}  // namespace rehearse::service::testing

namespace rehearse::service::testing {
namespace {

// Two kinds of leftovers are prepared, a row without its file and a partial upload without a row,
// and starting the service again must clear both.
TEST_F(RecordingApi, ARestartDropsRowsWhoseFileNeverArrivedAndLeftoverPartialUploads) {
  auto ann = signUp("Ann", "ann@example.org");
  auto kept = stored("kept", ann);
  auto lost = stored("lost", ann);
  // Removes the file without telling the service, so its row stays behind as it would if the file
  // had never arrived.
  std::filesystem::remove(ctx_->recordingsDir / ctx_->recordings.find(std::stoll(lost))->file);
  writeFile(ctx_->incomingDir / "cut.part", "half an upload");
  // This has to be a copy: ctx_ points into the running service, which is destroyed a few steps
  // later.
  auto config = ctx_->config;
  // The old service is stopped first because the assignment constructs the new one before it
  // destroys the old one.
  service_->stop();
  service_ = std::make_unique<Service>(config);
  // The old context is gone with its service, so the pointer and the port must both be renewed
  // before any further request or lookup.
  ctx_ = &service_->context();
  port_ = service_->start();

  // Ann's token from before the restart is used again, so sign-ins have to survive it.
  auto form = ann.credentials();
  form.emplace("module", "2");
  form.emplace("ex", "ex1_elementary");
  auto listed = post("/service/api/get_saved_record.php", form)["data"];
  // Only the recording that still has its file is listed.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], kept);
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
}

}  // namespace
}  // namespace rehearse::service::testing

namespace rehearse::service::testing {
namespace {

// A repeated field must not turn the first value into something else.
TEST_F(RecordingApi, ARepeatedTextPartKeepsItsFirstValue) {
  auto ann = signUp("Ann", "ann@example.org");
  // The token is sent twice, the right one first. If the service took the last value or joined the
  // two, the sign-in would be refused, so status 200 shows that the first value was used.
  httplib::MultipartFormDataItems items = {
      {"audio", "bytes", "presentation0.mp3", "application/octet-stream"},
      {"deviceid", ann.deviceid, "", ""},
      {"token", ann.token, "", ""},
      {"token", "other", "", ""},
      {"module", "2", "", ""},
      {"ex", "ex1_elementary", "", ""},
      {"userid", ann.userid, "", ""}};
  auto res = client().Post("/service/api/upload_audio.php", items);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
}

}  // namespace
}  // namespace rehearse::service::testing
