/*
 * Fetches the JSON documents, link tables and media files a client loads and checks their content,
 * types and addresses. The Documents tests go through getJson, which also verifies status and
 * content type, and compare addresses with origin(), built from the port in use. The Media tests
 * look at raw responses, because status, ranges and refusals are what matters there. Some tests
 * change the content folder first, by removing a file or adding a symbolic link, and then ask the
 * running service.
 */
#include "service_fixture.h"

namespace rehearse::service::testing {
namespace {

class Documents : public ServiceTest {
 protected:
  nlohmann::json getJson(const std::string& path, const httplib::Headers& headers = {}) {
    auto res = client().Get(path, headers);
    EXPECT_TRUE(res && res->status == 200) << path;
    // EXPECT does not stop the function, so without this return a failed connection would be
    // dereferenced below. The caller gets a json null.
    if (!res) return nullptr;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // Parsing with exceptions off gives a discarded value for malformed text instead of throwing.
    return nlohmann::json::parse(res->body, nullptr, false);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
};

TEST_F(Documents, CataloguesCarryAbsoluteBaseAddressesOfThisService) {
  for (const char* path : {"/service/interpreting_new.json", "/service/speaking.json"}) {
    auto doc = getJson(path);
    EXPECT_EQ(doc["baseURL"], origin() + "/service/") << path;
    EXPECT_EQ(doc["Media_baseURL"], origin() + "/media/") << path;
    ASSERT_GE(doc["modules"].size(), 3u) << path;
  }
}

TEST_F(Documents, AddressesFollowTheHostTheClientUsedUnlessItIsNotAPlainHost) {
  std::string port = std::to_string(port_);
  EXPECT_EQ(getJson("/service/speaking.json", {{"Host", "localhost:" + port}})["baseURL"],
            "http://localhost:" + port + "/service/");
  // Quotes and angle brackets cannot be part of a host, so the answer falls back to the service's
  // own address instead of echoing them.
  EXPECT_EQ(getJson("/service/speaking.json", {{"Host", "x\"><script>"}})["baseURL"],
            origin() + "/service/");
}

TEST_F(Documents, LinkTablesHoldAllThreeLinkForms) {
  for (const char* path :
       {"/service/interpreting_questionnaire.php", "/service/interpreting_survey.php",
        "/service/speaking_questionnaire.php", "/service/speaking_survey.php"}) {
    auto table = getJson(path);
    ASSERT_TRUE(table.is_object()) << path;
    int page = 0, pops = 0, pop = 0;
    for (const auto& [key, link] : table.items()) {
      ASSERT_TRUE(link.is_string());
      std::string s = link;
      if (s.starts_with("pops://"))
        ++pops;
      else if (s.starts_with("pop://"))
        ++pop;
      else if (s.starts_with(origin() + "/service/") && s.find('?') != std::string::npos)
        ++page;
    }
    EXPECT_TRUE(page && pops && pop) << path;
  }
}

TEST_F(Documents, LegacyTimingListHasNumericPausesAndDurations) {
  auto doc = getJson("/legacy/practiceScene.php");
  ASSERT_TRUE(doc["timeCode"].is_array());
  ASSERT_FALSE(doc["timeCode"].empty());
  for (const auto& segment : doc["timeCode"]) {
    // Integers and fractions both pass, while a number written as a string does not.
    EXPECT_TRUE(segment["pauseAt"].is_number());
    EXPECT_TRUE(segment["duration"].is_number());
  }
}

TEST_F(Documents, MissingDocumentIsAnHttpError) {
  // The file goes while the service is already running, so the 404 depends on the document being
  // looked up when it is requested.
  std::filesystem::remove(content_.path() / "speaking.json");
  auto res = client().Get("/service/speaking.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

class Media : public ServiceTest {};

TEST_F(Media, FilesAreServedWithTheirTypeAndByteRanges) {
  auto pdf = client().Get("/media/docs/user-guide.pdf");
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(pdf->body, "%PDF-1.4 guide");
  // Both ends of a byte range are inclusive, so 10-19 is ten bytes.
  auto part = client().Get("/media/video/lecture.mp4", {{"Range", "bytes=10-19"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, std::string(10, 'v'));
}

TEST_F(Media, PathsThatLeaveTheMediaFolderAreRefused) {
  // The link's own path stays inside the media folder and has no dots in it. It can be told apart
  // only by resolving where it points.
  std::filesystem::create_symlink(content_.path() / "secret.txt",
                                  content_.path() / "media" / "docs" / "link.txt");
  auto ann = signUp("Ann", "ann@example.org");
  uploadAudio(ann, "recorded");
  // Some of these name a file that may be served, such as "/media/./docs/user-guide.pdf" or the
  // one with %2f for its slash: the spelling alone is refused. "%252e" decodes once to the literal
  // text "%2e", which must not be decoded again.
  for (const char* path : {
           "/media/../secret.txt",
           "/media/docs/../../secret.txt",
           "/media/%2e%2e/secret.txt",
           "/media/docs/..%2F..%2Fsecret.txt",
           "/media/docs%2F..%2F..%2Fsecret.txt",
           "/media/docs/%2E%2E%2Fuser-guide.pdf",
           "/media/docs%2fuser-guide.pdf",
           "/media/docs/..%5C..%5Csecret.txt",
           "/media//etc/passwd",
           "/media/./docs/user-guide.pdf",
           "/media/docs/link.txt",
           "/media/",
           "/media/docs",
           "/media/%252e%252e/secret.txt",
           "/service/recordings/../rehearse.sqlite",
           "/legacy/upload/../../rehearse.sqlite",
       }) {
    auto res = client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("content-secret"), std::string::npos) << path;
    // A SQLite database file begins with the word "SQLite", so finding it in a body would mean
    // that the database itself was sent.
    EXPECT_EQ(res->body.find("SQLite"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace rehearse::service::testing
