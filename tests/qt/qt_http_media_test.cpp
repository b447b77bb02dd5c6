// The Qt implementations that talk to the world, against the development service in this
// process: HTTP with verified TLS and an extra CA, forms both ways, error replies; and the
// video player on the GStreamer backend with a sample video.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include <httplib.h>

#include <atomic>
#include <thread>

#include "core/form_encoding.h"
#include "core/url_origin.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_http.h"
#include "runtime/qt/qt_tls_trust.h"
#include "runtime/qt/qt_video_player.h"
#include "service/demo_seed.h"
#include "service/service.h"

namespace rehearse {
namespace {

// Each HTTP test hands a request to the client and pumps Qt's events together with the callback
// queue until the reply has arrived, so asynchronous work reads as a straight run of calls. One
// TLS service serves the whole first suite through static members, while each test builds its own
// client and trust object and adds the CA itself where it needs one. The redirect suite runs two
// servers on threads of their own and counts what reaches the second. The player test uses the
// same pump to wait for its state changes and frames.
const std::filesystem::path sourceDir = REHEARSE_SOURCE_DIR;
const std::filesystem::path tlsDir = sourceDir / "build" / "tls";

// Runs Qt's events and the pending queue until `done` holds. The limit only keeps a broken
// build from hanging the suite; nothing is measured.
template <class Done>
bool pumpUntil(PendingCallbacks& pending, Done done) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds returns without processing
  // any event.
  while (!done() && clock.elapsed() < 30000) {
    // Qt's events move the network or media work on, then drain() runs the callbacks that work has
    // queued. The 20 is an upper bound in milliseconds: the call returns sooner when no event is
    // left, so the loop polls.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    pending.drain();
  }
  // Asked once more after the loop, so a condition met in the very last round still counts; after
  // a timeout this gives false.
  return done();
}

// Turns the callback-based send into a waiting call. On a timeout the expectation fails the test,
// and the caller gets a default HttpResponse instead of reading an empty optional.
HttpResponse sendAndWait(QtHttp& http, PendingCallbacks& pending, HttpRequest request) {
  std::optional<HttpResponse> response;
  http.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
  EXPECT_TRUE(pumpUntil(pending, [&] { return response.has_value(); }));
  return response.value_or(HttpResponse{});
}

class QtHttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a certificate `server` stays null, and SetUp() then skips the tests instead of
    // failing them.
    if (!std::filesystem::exists(tlsDir / "cert.pem")) return;
    // The process id keeps suites running side by side in separate folders. A leftover from an
    // earlier process with the same id is removed before use.
    folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                       ("rehearse-qt-http-" + std::to_string(::getpid())));
    std::filesystem::remove_all(*folder);
    std::filesystem::create_directories(*folder);
    service::ServiceConfig config;
    config.dataDir = *folder;
    config.contentDir = sourceDir / "build" / "sample";
    // Port 0 asks the system for a free port; start() returns the one in use and url() builds on
    // it.
    config.port = 0;
    config.tlsCert = tlsDir / "cert.pem";
    config.tlsKey = tlsDir / "key.pem";
    config.passwordIterations = 1000;
    config.log = [](const std::string&) {};
    server = new service::Service(config);
    // Seeded before the service starts, so the demo account exists by the time the first login
    // arrives.
    service::seedDemo(server->context(), service::DemoAccount{});
    port = server->start();
  }
  // Also runs when set-up returned early: deleting a null pointer does nothing, and the folder is
  // removed only if it was made. The server goes first because its data lives in that folder.
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    if (folder) std::filesystem::remove_all(*folder);
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    if (!server) GTEST_SKIP() << "no TLS pair in " << tlsDir << " (./dev setup makes it)";
  }

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
  HttpResponse send(HttpRequest request) { return sendAndWait(http, pending, std::move(request)); }
  // The braces fill the request in order: method, URL, content type, body, form fields, file.
  HttpResponse get(const std::string& target) { return send({"GET", target, "", {}, {}, {}}); }
  void trustTestCa() {
    std::string error;
    // The file added as the CA is the very certificate the service presents. A failed assertion
    // here leaves only this helper, not the test that called it.
    ASSERT_TRUE(http.addTrustedCaFile(tlsDir / "cert.pem", error)) << error;
  }

  static inline service::Service* server = nullptr;
  static inline std::filesystem::path* folder = nullptr;
  static inline int port = 0;
  // `http` is built from `pending` and `trust`, so both must be declared above it; members are
  // destroyed in reverse order, so the client goes first.
  PendingCallbacks pending;
  QtTlsTrust trust;
  QtHttp http{pending, trust};
};

TEST_F(QtHttpTest, CertificatesAreVerifiedAndTheExtraCaIsTrusted) {
  HttpResponse untrusted = get(url("/media/pictures/avatar.png"));
  EXPECT_FALSE(untrusted.replied) << "a certificate from an unknown CA must not be accepted";
  EXPECT_FALSE(untrusted.errorText.empty());
  trustTestCa();
  // The same client asks the same host again, so this also shows that a CA added after a failed
  // handshake takes effect without a new client.
  HttpResponse trusted = get(url("/media/pictures/avatar.png"));
  EXPECT_TRUE(trusted.replied) << trusted.errorText;
  EXPECT_EQ(trusted.status, 200);
  EXPECT_FALSE(trusted.body.empty());
}

TEST_F(QtHttpTest, UrlEncodedAndMultipartFormsReachTheService) {
  trustTestCa();
  std::vector<FormField> fields = {{"email", "demo@rehearse.test"}, {"pw", "rehearse-demo"}, {"deviceid", "qt-test"}};
  // The fields go in twice: encoded in the body, and as the plain list beside it.
  HttpRequest encoded{"POST", url("/service/api/login.php"), std::string(urlEncodedContentType), {}, fields, {}};
  std::string body = encodeUrlForm(fields);
  encoded.body.assign(body.begin(), body.end());
  FilePart file{"file", "note.txt", {'h', 'i'}, "text/plain"};
  MultipartForm multipart = encodeMultipartForm(fields, file);
  HttpRequest withFile{"POST", url("/service/api/login.php"), multipart.contentType, multipart.body, fields, file};
  for (auto& request : {encoded, withFile}) {
    SCOPED_TRACE(request.contentType);
    HttpResponse r = send(request);
    EXPECT_EQ(r.status, 200) << r.errorText;
    EXPECT_EQ(r.errorText, "");
    // A 200 alone would not show that the fields were read, so the reply's own status message must
    // be ok as well.
    EXPECT_NE(std::string(r.body.begin(), r.body.end()).find("\"status_message\":\"ok\""), std::string::npos);
  }
}

TEST_F(QtHttpTest, AnErrorStatusIsAReplyWithTheClientsErrorText) {
  trustTestCa();
  HttpResponse r = get(url("/service/no-such-page.php"));
  // `replied` tells an HTTP answer from a failed transport: a 404 has it set, with its status and
  // an error text, while a refused connection leaves it false with status 0.
  EXPECT_TRUE(r.replied);
  EXPECT_EQ(r.status, 404);
  EXPECT_FALSE(r.errorText.empty());
}

// Stopped once the reply passes the request's limit, whether the length is declared up front or
// only known as the bytes arrive; a reply of exactly the limit is whole.
TEST_F(QtHttpTest, AReplyPastTheRequestsLimitIsStopped) {
  trustTestCa();
  HttpResponse whole = get(url("/media/pictures/avatar.png"));
  ASSERT_EQ(whole.status, 200) << whole.errorText;
  // The limits are taken from the picture's real size. If it had 5000 bytes, limits of 100 and
  // 4999 would stop the reply and 5000 would let it through whole.
  const std::size_t size = whole.body.size();
  for (std::size_t limit : {std::size_t(100), size - 1, size}) {
    HttpRequest request{"GET", url("/media/pictures/avatar.png"), "", {}, {}, {}};
    request.maxReplyBytes = limit;
    HttpResponse r = send(request);
    EXPECT_EQ(r.tooLarge, limit < size) << limit;
    // A stopped reply hands over no partial body, even when just one byte was over the limit.
    EXPECT_EQ(r.body.size(), limit < size ? 0 : size) << limit;
  }
}

// The body goes to the request's file as it arrives, and the reply keeps none of it.
TEST_F(QtHttpTest, ABodyFileReceivesTheWholeBody) {
  trustTestCa();
  HttpResponse whole = get(url("/media/pictures/avatar.png"));
  HttpRequest request{"GET", url("/media/pictures/avatar.png"), "", {}, {}, {}};
  request.bodyFile = *folder / "avatar.part";
  HttpResponse r = send(request);
  EXPECT_EQ(r.status, 200) << r.errorText;
  EXPECT_TRUE(r.body.empty());
  std::ifstream in(request.bodyFile, std::ios::binary);
  // Compared byte for byte with the copy fetched into memory, so the file must be completely
  // written by the time the reply callback runs.
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), whole.body);
  // The parent folder is missing and the client does not create it, so the file cannot be opened
  // and the request ends without a reply.
  request.bodyFile = *folder / "no-such-folder" / "avatar.part";
  HttpResponse unwritable = send(request);
  EXPECT_FALSE(unwritable.replied);
  // The file and the file system's reason.
  EXPECT_EQ(unwritable.errorText, "Cannot write " + request.bodyFile.string() + ": No such file or directory");
}

TEST_F(QtHttpTest, NoListenerIsNoReply) {
  // The test relies on nothing listening on port 1, so the connection fails before any HTTP is
  // exchanged.
  HttpResponse r = get("http://127.0.0.1:1/service/menu.php");
  EXPECT_FALSE(r.replied);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.errorText.empty());
}

TEST_F(QtHttpTest, AnUnusableCaFileIsRefusedWithTheReason) {
  auto notPem = *folder / "not.pem";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // client reads the file.
  std::ofstream(notPem) << "hello\n";
  struct Case {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {{*folder / "missing.pem", "cannot read"}, {notPem, "holds no PEM certificate"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(http.addTrustedCaFile(c.file, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Two plain servers on loopback are two origins: the service and a collector it redirects to.
class QtHttpRedirects : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both ports are bound before any thread starts, because the handlers and the tests build
    // their URLs from them.
    collectorPort = collector.bind_to_any_port("127.0.0.1");
    servicePort = service.bind_to_any_port("127.0.0.1");
    ASSERT_GT(collectorPort, 0);
    ASSERT_GT(servicePort, 0);
    auto collect = [this](const httplib::Request&, httplib::Response& res) {
      ++collected;
      res.set_content("collected", "text/plain");
    };
    collector.Post("/collect", collect);
    collector.Get("/doc.json", collect);
    // A 307 repeats the method and the body, so following it would post the password to the
    // collector. The different port alone makes that another origin.
    service.Post("/login.php", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
      res.set_header("Location", collectorUrl("/collect"));
    });
    service.Post("/moved.php", [](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
      // A location without a host is resolved against the request's own URL, so this redirect
      // stays on the same origin.
      res.set_header("Location", "/login2.php");
    });
    service.Post("/login2.php", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("kept " + req.get_param_value("pw"), "text/plain");
    });
    service.Get("/doc.json", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", collectorUrl("/doc.json"));
    });
    // The client keeps its connections; a short keep-alive lets stop() end soon.
    collector.set_keep_alive_timeout(1);
    service.set_keep_alive_timeout(1);
    threads.emplace_back([this] { collector.listen_after_bind(); });
    threads.emplace_back([this] { service.listen_after_bind(); });
  }
  void TearDown() override {
    // The sockets listen from the bind on; stop() only ends a loop that has begun.
    while (!threads.empty() && (!collector.is_running() || !service.is_running()))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    collector.stop();
    service.stop();
    for (auto& t : threads) t.join();
  }
  std::string serviceUrl(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(servicePort) + path; }
  std::string collectorUrl(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(collectorPort) + path; }

  HttpResponse send(HttpRequest request) { return sendAndWait(http, pending, std::move(request)); }
  HttpResponse postForm(const std::string& url) {
    std::string body = encodeUrlForm({{"pw", "s3cret"}});
    HttpRequest request{"POST", url, std::string(urlEncodedContentType), Bytes(body.begin(), body.end()), {}, {}};
    // The check holds the URL the form was first posted to and is given the redirect's target, so
    // the two origins can be compared before the form is sent on.
    request.redirectCheck = [url](const std::string& target) { return formRedirectRefusal(url, target); };
    return send(request);
  }

  httplib::Server collector, service;
  int collectorPort = 0, servicePort = 0;
  // Atomic because the handlers count on the collector's threads while the test reads it on its
  // own.
  std::atomic<int> collected = 0;
  std::vector<std::thread> threads;
  PendingCallbacks pending;
  QtTlsTrust trust;
  QtHttp http{pending, trust};
};

TEST_F(QtHttpRedirects, AFormFollowsNoRedirectToAnotherOriginWhileAGetDoes) {
  HttpResponse refused = postForm(serviceUrl("/login.php"));
  EXPECT_FALSE(refused.replied) << "a refused redirect is no reply";
  EXPECT_NE(refused.errorText.find("Redirect refused"), std::string::npos) << refused.errorText;
  EXPECT_EQ(collected, 0) << "the password went to the other server";

  HttpResponse kept = postForm(serviceUrl("/moved.php"));
  EXPECT_EQ(kept.status, 200) << kept.errorText;
  EXPECT_EQ(std::string(kept.body.begin(), kept.body.end()), "kept s3cret") << "a 307 keeps the form";

  // This request sets no redirect check, so the 302 to the other port is followed and the
  // collector counts its first hit.
  HttpResponse document = send({"GET", serviceUrl("/doc.json"), "", {}, {}, {}});
  EXPECT_EQ(document.status, 200) << document.errorText;
  EXPECT_EQ(collected, 1);
}

TEST(QtVideoPlayer, PreparesPlaysSeeksAndShowsFrames) {
  auto file = sourceDir / "build" / "sample" / "media" / "video" / "practice-1.mp4";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample video (./dev setup makes it)";
  PendingCallbacks pending;
  QtVideoPlayer player(pending);
  bool prepared = false;
  player.setOnPrepared([&] { prepared = true; });
  player.setUrl("file://" + file.string());
  player.prepare();
  ASSERT_TRUE(pumpUntil(pending, [&] { return prepared; }));
  EXPECT_TRUE(player.isPrepared());
  EXPECT_DOUBLE_EQ(player.frameRate(), 25);
  EXPECT_EQ(player.frameCount(), 250u);  // 10 s at 25 frames a second

  player.play();
  // The texture can still be null while playback starts, so it is tested before the frame number
  // and before its width is read below.
  ASSERT_TRUE(pumpUntil(pending, [&] { return player.texture() && player.frame() > 5; }));
  EXPECT_TRUE(player.isPlaying());
  EXPECT_GT(player.texture()->width, 0);
  player.pause();
  // Frame 200 lies 8 s in at 25 frames a second. The seek is made while paused, so the check below
  // shows that seeking does not resume playback.
  player.setFrame(200);
  ASSERT_TRUE(pumpUntil(pending, [&] { return player.frame() >= 200; }));
  EXPECT_FALSE(player.isPlaying());

  // The same URL set again is a new start, prepared again from its beginning.
  prepared = false;
  // Setting the URL drops the prepared state even when the text is unchanged, so prepare() has to
  // be called again before playing.
  player.setUrl("file://" + file.string());
  EXPECT_FALSE(player.isPrepared());
  player.prepare();
  ASSERT_TRUE(pumpUntil(pending, [&] { return prepared; }));
  EXPECT_EQ(player.frame(), 0);

  // Played to its end: the end is reported, and the player stays on its last frames.
  bool ended = false;
  player.setOnEnded([&] { ended = true; });
  // 9.6 s is frame 240 of 250, which leaves 0.4 s to play; any frame from 240 on is accepted as
  // the end.
  player.setTime(9.6);
  player.play();
  ASSERT_TRUE(pumpUntil(pending, [&] { return ended; }));
  EXPECT_FALSE(player.isPlaying());
  EXPECT_GE(player.frame(), 240);
}

}  // namespace
}  // namespace rehearse
