// The slowed replies a fault test asks the service for: how the option reads, and a slowed
// request that still gets its real answer, late.
#include "service_fixture.h"

#include "service/reply_delay.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace rehearse::service::testing {
namespace {

// The text is split at its last equals sign: "/p.php?a=b=2" reads as the prefix "/p.php?a=b" and 2
// seconds. A zero delay is accepted, while a negative one, 601 and nan are refused, as is a number
// with anything after it.
TEST(ReplyDelayOption, ReadsAPathPrefixAndSecondsAndRefusesAnythingElse) {
  struct Case {
    std::string text;
    // Holds no value where the text has to be refused.
    std::optional<ReplyDelay> read;
  };
  const Case cases[] = {
      {"/service/api/get_saved_record.php=10", ReplyDelay{"/service/api/get_saved_record.php", 10}},
      {"/media/=0.5", ReplyDelay{"/media/", 0.5}},
      {"/p.php?a=b=2", ReplyDelay{"/p.php?a=b", 2}},
      {"/=0", ReplyDelay{"/", 0}},
      {"service/api=10", std::nullopt},
      {"/service/api", std::nullopt},
      {"/service/api=", std::nullopt},
      {"/service/api=-1", std::nullopt},
      {"/service/api=601", std::nullopt},
      {"/service/api=10s", std::nullopt},
      {"/service/api=nan", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto read = parseReplyDelay(c.text);
    // Ends the test on a mismatch, so past the next line both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
    if (!read) continue;
    EXPECT_EQ(read->pathPrefix, c.read->pathPrefix) << c.text;
    EXPECT_EQ(read->seconds, c.read->seconds) << c.text;
  }
}

TEST(ReplyDelayOption, TheFirstMatchingPrefixCounts) {
  // The login path matches both prefixes and takes 3 from the first; with the entries swapped it
  // would get 1. A path that matches neither gets 0, which means no wait.
  const std::vector<ReplyDelay> delays = {{"/service/api/login.php", 3}, {"/service/", 1}};
  EXPECT_EQ(replyDelayFor(delays, "/service/api/login.php"), 3);
  EXPECT_EQ(replyDelayFor(delays, "/service/menu.php"), 1);
  EXPECT_EQ(replyDelayFor(delays, "/media/video/practice-1.mp4"), 0);
  EXPECT_EQ(replyDelayFor({}, "/service/api/login.php"), 0);
}

class SlowedReply : public ServiceTest {
 protected:
  // Runs before the service is built from the config. The login made by signUp goes to another
  // path, so it is not slowed.
  void adjust(ServiceConfig& config) override {
    config.replyDelays = {{"/service/api/get_saved_record.php", 1}};
  }
};

TEST_F(SlowedReply, ComesNoSoonerThanItsDelayAndIsTheRealAnswer) {
  SignedIn who = signUp("Slow", "slow@example.test");
  auto form = who.credentials();
  form.emplace("module", "2");
  form.emplace("ex", "ex1_elementary");
  auto start = std::chrono::steady_clock::now();
  auto reply = post("/service/api/get_saved_record.php", form);
  // There is a lower bound and no upper one, so a busy machine cannot fail the test. The steady
  // clock is not moved by changes to the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(reply.value("status_message", ""), "ok");
  // The prefix looked for ends in the first digit of the duration; the digits after it vary from
  // run to run.
  bool logged = false;
  for (const auto& line : logLines())
    logged |= line.starts_with("POST /service/api/get_saved_record.php 200 1");
  EXPECT_TRUE(logged) << "the request log shows the wait in its duration";
}

class HeldReply : public ServiceTest {
 protected:
  void adjust(ServiceConfig& config) override {
    config.replyHolds = {{"/service/api/upload_audio.php", 1}};
  }
  bool logged(const std::string& line) {
    auto lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// A client cut off while the reply is held finds the upload stored all the same.
TEST_F(HeldReply, TheUploadIsStoredBeforeItsReplyIsHeld) {
  SignedIn who = signUp("Held", "held@example.test");
  // Post blocks until its time-out, so it runs on its own thread while the test watches the log.
  std::thread upload([&] {
    auto cut = client();
    // Zero seconds plus 100,000 microseconds is 0.1 s, far less than the 1 s hold, so the client
    // gives up while its reply is still held.
    cut.set_read_timeout(0, 100'000);
    cut.Post("/service/api/upload_audio.php",
             httplib::MultipartFormDataItems{
                 {"audio", "take", "presentation0.mp3", "application/octet-stream"},
                 {"deviceid", who.deviceid, "", ""}, {"token", who.token, "", ""},
                 {"module", "2", "", ""}, {"ex", "ex1_elementary", "", ""},
                 {"userid", who.userid, "", ""}});
  });
  const std::string held = "holding the reply 200 to POST /service/api/upload_audio.php";
  // Looks up to 500 times, 10 ms apart, so a line that never comes costs about 5 s instead of
  // hanging the test.
  for (int i = 0; i < 500 && !logged(held); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The thread uses locals of this test by reference and must end before they do; destroying a
  // thread that was not joined would also end the whole program.
  upload.join();
  EXPECT_TRUE(logged(held));
  EXPECT_EQ(count("recordings"), 1);
}

}  // namespace
}  // namespace rehearse::service::testing
