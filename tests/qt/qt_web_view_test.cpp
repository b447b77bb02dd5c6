// The web view on the real web engine: commands caught before navigation, whether a page
// script or a link sends them, and the page events with their statuses.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>
#include <QCoreApplication>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/log.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_tls_trust.h"
#include "runtime/qt/qt_web_view.h"
#include "service/service.h"

namespace rehearse {
namespace {

// Each test drives one web view inside a parent widget that is never shown, and judges it by two
// records its callbacks fill: caught commands in `messages`, and page events as text in `log`,
// such as "finished 404 " followed by the URL. The engine answers asynchronously, so a test loads
// or navigates, pumps until a record shows the event, then compares. The service is shared by the
// suite, while the view and the records are new for each test. A derived fixture adds a second
// server as the foreign site and collects log lines. Transitions follow `clock`, which the tests
// set by hand.
class QtWebViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                       ("rehearse-qt-web-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder);
    service::ServiceConfig config;
    config.dataDir = *folder;
    config.contentDir = std::filesystem::path(REHEARSE_SOURCE_DIR) / "build" / "sample";
    config.port = 0;
    config.log = [](const std::string&) {};
    server = new service::Service(config);
    port = server->start();
  }
  static void TearDownTestSuite() {
    delete server;
    std::filesystem::remove_all(*folder);
    delete folder;
  }

  void SetUp() override {
    geometry.pixelWidth = 400;
    geometry.pixelHeight = 800;
    // The predicate tells the view which URLs belong to the service. The slash that page("/") ends
    // with matters: without it, a service on port 4000 would also claim addresses on port 40001.
    view = std::make_unique<QtWebView>("webview", layer, pending, geometry, clock,
                                       [this](std::string_view url) { return url.starts_with(page("/")); }, trust);
    // Only this scheme is registered for all tests, so links with other unknown schemes are not
    // commands unless a test adds them.
    view->addUrlScheme("close");
    WebViewEvents events;
    events.message = [this](const WebViewMessage& m) { messages.push_back(m); };
    events.pageStarted = [this](const std::string& url) { log.push_back("started " + url); };
    events.pageFinished = [this](int status, const std::string& url) {
      log.push_back("finished " + std::to_string(status) + " " + url);
    };
    events.pageFailed = [this](int, const std::string&, const std::string& url) { log.push_back("failed " + url); };
    view->setEvents(std::move(events));
  }

  // Runs Qt's events and the pending queue until `done` holds; the limit only keeps a broken
  // engine from hanging the suite.
  bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      pending.drain();
    }
    return done();
  }
  // Matching by prefix lets a test wait for "finished" whatever the status and URL turn out to be.
  bool logged(const std::string& prefix) {
    for (const auto& line : log)
      if (line.starts_with(prefix)) return true;
    return false;
  }
  std::string page(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  static inline service::Service* server = nullptr;
  static inline std::filesystem::path* folder = nullptr;
  static inline int port = 0;
  // The view is built from the layer, trust, queue, geometry and clock, so it is declared below
  // them and destroyed before them.
  QWidget layer;
  QtTlsTrust trust;
  PendingCallbacks pending;
  CanvasGeometry geometry;
  double clock = 0;
  std::unique_ptr<QtWebView> view;
  std::vector<WebViewMessage> messages;
  std::vector<std::string> log;
};

TEST_F(QtWebViewTest, APageScriptsCommandIsCaughtAndSplitFromTheRawText) {
  // The page sends the command itself a moment after it has loaded, as a link followed from
  // a page script does.
  view->load("data:text/html,<script>onload=()=>setTimeout(()=>{location.href='close://menu?x=1'},50)</script>");
  // Waits for both records, since the command and the page's finish are separate events and the
  // checks below need each.
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty() && logged("finished"); })) << ::testing::PrintToString(log);
  EXPECT_EQ(messages[0].scheme, "close");
  EXPECT_EQ(messages[0].path, "menu");
  EXPECT_EQ(messages[0].args.at("x"), "1");
  EXPECT_EQ(messages[0].rawMessage, "close://menu?x=1");
  // A data page has no HTTP status of its own; the view reports 200 for it.
  EXPECT_TRUE(logged("finished 200 data:"));
  EXPECT_FALSE(logged("started close:")) << "a caught command is no page load";
}

TEST_F(QtWebViewTest, AnUnregisteredSchemeIsNeitherACommandNorLoaded) {
  view->load("data:text/html,<p>here</p>");
  ASSERT_TRUE(pumpUntil([&] { return logged("finished"); }));
  std::string before = view->url();
  // The unregistered link goes first and the registered one second. Once "news" has arrived the
  // first has had its turn, so a count of one shows it was dropped without waiting for something
  // that never comes.
  view->navigate("open://example.org/page");
  view->navigate("close://news");
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].path, "news");
  EXPECT_EQ(view->url(), before);
}

TEST_F(QtWebViewTest, PagesReportStartFinishWithStatusAndFailure) {
  struct Case {
    std::string url;
    std::string expected;
  } cases[] = {
      {page("/service/forgot_password.php"), "finished 200 " + page("/service/forgot_password.php")},
      {page("/service/no-such-page.php"), "finished 404 " + page("/service/no-such-page.php")},
      {"http://127.0.0.1:1/", "failed http://127.0.0.1:1/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each page, so the first and last lines below belong to this load alone.
    log.clear();
    view->load(c.url);
    ASSERT_TRUE(pumpUntil([&] { return logged("finished") || logged("failed"); }));
    EXPECT_EQ(log.front(), "started " + c.url);
    EXPECT_EQ(log.back(), c.expected);
  }
}

// A page of the service holding two frames: one of its own, which sends a command, and one of
// another site, which would send one too if it ever loaded.
class QtWebViewFrames : public QtWebViewTest {
 protected:
  void SetUp() override {
    // The base set-up creates the view and its callbacks, which this fixture builds on.
    QtWebViewTest::SetUp();
    otherPort = other.bind_to_any_port("127.0.0.1");
    ASSERT_GT(otherPort, 0);
    other.Get("/frame.html", [this](const httplib::Request&, httplib::Response& res) {
      ++otherRequests;
      res.set_content("<script>location.href = 'close://from-the-other-site'</script>", "text/html");
    });
    other.set_keep_alive_timeout(1);
    listener = std::thread([this] { other.listen_after_bind(); });
    sink = log::addSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
  }
  void TearDown() override {
    // The sink writes into this fixture, so it is removed before anything else is taken down. The
    // wait that follows is needed because stop() only ends a server loop that has begun.
    log::removeSink(sink);
    while (!other.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    other.stop();
    listener.join();
  }
  bool logContains(const std::string& part) const {
    for (const auto& line : logLines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  httplib::Server other;
  int otherPort = 0;
  std::atomic<int> otherRequests = 0;
  std::thread listener;
  int sink = 0;
  std::vector<std::string> logLines;
};

TEST_F(QtWebViewFrames, AFrameOfAnotherSiteInAServicePageIsRefusedAndSendsNoCommand) {
  // A second scheme is added beside "close"; the own frame's command below still arrives, so
  // adding one does not replace the other.
  view->addUrlScheme("signout");
  const std::string foreign = "http://127.0.0.1:" + std::to_string(otherPort) + "/frame.html";
  // The service's own frame is a data document the page makes, so the service needs no test page.
  std::string html = "<iframe src=\"data:text/html,<script>setTimeout(()=>{location.href='close://own-frame'},50)</script>\"></iframe>"
                     "<iframe src=\"" + foreign + "\"></iframe>";
  ASSERT_TRUE(server);
  view->load(page("/service/forgot_password.php"));
  // The script below needs the document's body, so the page must have finished loading first.
  ASSERT_TRUE(pumpUntil([&] { return logged("finished"); })) << ::testing::PrintToString(log);
  // The page's own script adds the frames, as a service page showing embedded content would.
  view->widget()->page()->runJavaScript(QString::fromStdString(
      "document.body.insertAdjacentHTML('beforeend', " + std::string("`") + html + "`)"));
  // Both signs are needed before anything is judged absent: the own frame's command proves that
  // frames can send commands, and the log line proves that the foreign frame was dealt with.
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty() && logContains("not loading " + foreign); }))
      << ::testing::PrintToString(logLines);
  EXPECT_EQ(otherRequests, 0) << "the other site's frame was fetched";
  for (const auto& m : messages) EXPECT_EQ(m.path, "own-frame") << m.rawMessage;
  EXPECT_TRUE(logContains("in a frame of " + page("/service/forgot_password.php")));
}

TEST_F(QtWebViewTest, ShowAndHideFollowTheTransitionInTime) {
  view->setFrame({0, 0, 400, 800});
  view->show(Fade::Yes, Edge::Right, 0.3);
  EXPECT_TRUE(view->widget()->isVisibleTo(&layer)) << "on its way in at once";
  // The frame is 400 wide, so the view starts at about x = 400; 399 leaves one pixel for rounding.
  EXPECT_GE(view->widget()->x(), 399) << "starting beyond the right edge";
  // The clock jumps to the full 0.3 s of the transition, but the widget is only moved by tick().
  clock = 0.3;
  view->tick();
  EXPECT_EQ(view->widget()->geometry(), QRect(0, 0, 400, 800));
  // With neither a fade nor an edge there is nothing to animate, so the view is hidden at once,
  // despite the 0.4 s and without a tick.
  view->hide(Fade::No, Edge::None, 0.4);
  EXPECT_FALSE(view->widget()->isVisibleTo(&layer));
  EXPECT_FALSE(view->visible());
}

}  // namespace
}  // namespace rehearse
