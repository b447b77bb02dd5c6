/*
 * Checks the service's start and stop, and then its password hashes, MP3 durations, path
 * resolution and log masking by calling those functions directly, with no server running. Most of
 * the tests walk a table of inputs and print the input that failed. Where files are needed, a test
 * makes its own temporary folder, so no state passes from one test to another.
 */
#include "service_fixture.h"

#include "service/credentials.h"
#include "service/mp3_duration.h"
#include "service/request_log.h"
#include "service/safe_path.h"

namespace rehearse::service::testing {
namespace {

// The server thread may not have begun listening when stop() comes; the stop must still end
// it (a hang here is what the test's time-out reports). Repeated, since the thread usually
// wins the race on an idle machine.
TEST(ServiceLifecycle, AStopRightAfterTheStartEndsTheService) {
  TempDir dir;
  ServiceConfig config;
  config.dataDir = dir.path() / "data";
  config.contentDir = dir.path();
  config.port = 0;
  config.log = [](const std::string&) {};
  for (int i = 0; i < 50; ++i) {
    // Built anew in each round, on the same data folder, with a new free port.
    Service service(config);
    int port = service.start();
    service.stop();
    httplib::Client after("127.0.0.1", port);
    // Bounds the wait for a connection at one second, so the rounds stay short.
    after.set_connection_timeout(1, 0);
    EXPECT_FALSE(after.Get("/service/")) << "still serving after stop, round " << i;
  }
}

TEST(PasswordHash, VerifiesOnlyTheSamePasswordAndSaltsEachHash) {
  auto a = hashPassword("secret words", 1000);
  auto b = hashPassword("secret words", 1000);
  // The password and the iteration count are the same, so only the salt can make the two differ.
  EXPECT_NE(a, b);
  EXPECT_TRUE(verifyPassword("secret words", a));
  EXPECT_FALSE(verifyPassword("secret word", a));
  EXPECT_FALSE(verifyPassword("", a));
  // Damaged stored values must give false without throwing: an empty one, a letter in the place of
  // the iteration count, another scheme name, and characters that are not hex digits.
  for (const char* broken :
       {"", "pbkdf2-sha256$x$00$00", "md5$1$00$00", "pbkdf2-sha256$1000$zz$00"})
    EXPECT_FALSE(verifyPassword("secret words", broken)) << broken;
}

TEST(Mp3Duration, SumsFrameDurationsAndSkipsTagsAndNoise) {
  TempDir dir;
  // The tag header is 10 bytes, and its last four give a body size of 10, matching the ten letters
  // added. The explicit length is needed because the header contains zero bytes, where a plain C
  // string would end.
  std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'T');
  const std::pair<std::string, double> cases[] = {
      {mp3Frames(10.0), 10.0},
      {id3 + mp3Frames(2.0), 2.0},
      {"noise" + mp3Frames(1.0), 1.0},
      {std::string(5000, '\0'), 0.0},
      {"", 0.0},
  };
  for (const auto& [bytes, seconds] : cases) {
    writeFile(dir.path() / "a.mp3", bytes);
    // The tolerance is a little over one frame of 0.026 s, since mp3Frames rounds to whole frames:
    // 2.0 s becomes 77 frames, or 2.011 s.
    EXPECT_NEAR(mp3DurationSeconds(dir.path() / "a.mp3"), seconds, 0.03);
  }
}

TEST(SafePath, ResolvesOnlyRegularFilesInsideTheFolder) {
  TempDir dir;
  writeFile(dir.path() / "media" / "a" / "b.txt", "b");
  writeFile(dir.path() / "outside.txt", "o");
  auto media = dir.path() / "media";
  EXPECT_EQ(resolveUnder(media, "a/b.txt", "a/b.txt"),
            std::filesystem::canonical(media / "a" / "b.txt"));
  // The raw and the decoded path are both judged. "a%2Fb.txt" decodes to a file that exists and is
  // still refused, as are spellings with a doubled slash or a leading dot.
  const std::pair<const char*, const char*> refused[] = {
      {"../outside.txt", "../outside.txt"},
      {"a%2Fb.txt", "a/b.txt"},
      {"a%5cb.txt", "a\\b.txt"},
      {"a", "a"},
      {"", ""},
      {"a//b.txt", "a//b.txt"},
      {"./a/b.txt", "./a/b.txt"},
      {"a/b.txt%00", "a/b.txt"},
  };
  for (const auto& [raw, decoded] : refused) EXPECT_FALSE(resolveUnder(media, raw, decoded)) << raw;
}

// The parameter name must be exactly "token": "mytoken" and "tokens" keep their values. An empty
// token is masked as well.
TEST(RequestLog, ShowsTheWholeTargetButTheTokensValue) {
  struct Case {
    std::string target, logged;
  };
  for (const Case& c : {
           Case{"/service/menu.php", "/service/menu.php"},
           Case{"/service/menu.php?lang=EN&deviceid=d1&token=s3cr%20t&userid=7",
                "/service/menu.php?lang=EN&deviceid=d1&token=-&userid=7"},
           Case{"/p.php?token=abc", "/p.php?token=-"},
           Case{"/p.php?id=m2&token=&x=1", "/p.php?id=m2&token=-&x=1"},
           Case{"/p.php?mytoken=abc&tokens=2", "/p.php?mytoken=abc&tokens=2"},
       })
    EXPECT_EQ(withoutToken(c.target), c.logged) << c.target;
}

}  // namespace
}  // namespace rehearse::service::testing
