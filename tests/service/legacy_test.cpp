/*
 * Uploads recordings through the legacy multipart endpoint and reads them back under the names
 * they were sent with. No sign-in takes part: the form carries a file and, optionally, a userId.
 * The upload helper builds that form, and the tests then look at the reply, the served file, the
 * upload rows and the storage folders.
 */
#include "service_fixture.h"

namespace rehearse::service::testing {
namespace {

class Legacy : public ServiceTest {
 protected:
  httplib::Result upload(const std::string& fileName, const std::string& bytes,
                         const std::string& userId = "0123456789abc") {
    httplib::MultipartFormDataItems items = {{"file", bytes, fileName, "application/octet-stream"}};
    // An empty userId leaves the field out of the form altogether instead of sending it empty.
    if (!userId.empty()) items.push_back({"userId", userId, "", ""});
    return client().Post("/legacy/uploadRecording.php", items);
  }
};

TEST_F(Legacy, UploadedSegmentIsServedUnderItsName) {
  auto res = upload("presentation0.mp3", "segment zero");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(nlohmann::json::parse(res->body)["status_message"], "ok");
  // The same name again: the served file is replaced, but each upload keeps its own row, which is
  // why two are counted below.
  upload("presentation0.mp3", "segment zero, again");
  auto audio = client().Get("/legacy/upload/presentation0.mp3");
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->status, 200);
  EXPECT_EQ(audio->body, "segment zero, again");
  EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/mpeg");
  EXPECT_EQ(count("legacy_uploads"), 2);
}

// The app's default configuration has an empty LegacyUserId.
TEST_F(Legacy, UploadWithoutLegacyUserIdIsStoredToo) {
  auto res = upload("presentation3.mp3", "segment three", "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(client().Get("/legacy/upload/presentation3.mp3")->body, "segment three");
}

TEST_F(Legacy, UploadsWithUnsafeNamesAreRefused) {
  // The first two names try to leave the folder, the third has a stem that is not accepted, and
  // the last lacks its extension and comes without a userId.
  const std::pair<std::string, std::string> cases[] = {
      {"../presentation0.mp3", "0123456789abc"},
      {"presentation0.mp3/../../x", "0123456789abc"},
      {"other.mp3", "0123456789abc"},
      {"presentation0", ""},
  };
  for (const auto& [name, user] : cases) {
    auto res = upload(name, "bytes", user);
    ASSERT_TRUE(res) << name;
    EXPECT_EQ(res->status, 400) << name;
    EXPECT_NE(nlohmann::json::parse(res->body)["status_message"], "ok");
  }
  EXPECT_EQ(filesIn(ctx_->legacyDir), 0u);
  // Checks the incoming folder too, so a refused upload may not leave a temporary file there.
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
  EXPECT_EQ(client().Get("/legacy/upload/presentation1.mp3")->status, 404);
}

}  // namespace
}  // namespace rehearse::service::testing
