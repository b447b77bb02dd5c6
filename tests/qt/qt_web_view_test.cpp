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

#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_web_view.h"
#include "service/service.h"

namespace rehearse {
namespace {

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
    view = std::make_unique<QtWebView>("webview", layer, pending, geometry, clock);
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
  bool logged(const std::string& prefix) {
    for (const auto& line : log)
      if (line.starts_with(prefix)) return true;
    return false;
  }
  std::string page(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  static inline service::Service* server = nullptr;
  static inline std::filesystem::path* folder = nullptr;
  static inline int port = 0;
  QWidget layer;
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
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty() && logged("finished"); })) << ::testing::PrintToString(log);
  EXPECT_EQ(messages[0].scheme, "close");
  EXPECT_EQ(messages[0].path, "menu");
  EXPECT_EQ(messages[0].args.at("x"), "1");
  EXPECT_EQ(messages[0].rawMessage, "close://menu?x=1");
  EXPECT_TRUE(logged("finished 200 data:"));
  EXPECT_FALSE(logged("started close:")) << "a caught command is no page load";
}

TEST_F(QtWebViewTest, AnUnregisteredSchemeIsNeitherACommandNorLoaded) {
  view->load("data:text/html,<p>here</p>");
  ASSERT_TRUE(pumpUntil([&] { return logged("finished"); }));
  std::string before = view->url();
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
    log.clear();
    view->load(c.url);
    ASSERT_TRUE(pumpUntil([&] { return logged("finished") || logged("failed"); }));
    EXPECT_EQ(log.front(), "started " + c.url);
    EXPECT_EQ(log.back(), c.expected);
  }
}

TEST_F(QtWebViewTest, ShowAndHideFollowTheTransitionInTime) {
  view->setFrame({0, 0, 400, 800});
  view->show(Fade::Yes, Edge::Right, 0.3);
  EXPECT_TRUE(view->widget()->isVisibleTo(&layer)) << "on its way in at once";
  EXPECT_GE(view->widget()->x(), 399) << "starting beyond the right edge";
  clock = 0.3;
  view->tick();
  EXPECT_EQ(view->widget()->geometry(), QRect(0, 0, 400, 800));
  view->hide(Fade::No, Edge::None, 0.4);
  EXPECT_FALSE(view->widget()->isVisibleTo(&layer));
  EXPECT_FALSE(view->visible());
}

}  // namespace
}  // namespace rehearse
