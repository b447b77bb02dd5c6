// The rehearse-service program as an operator starts it, on the content ./dev setup made.
#include "service_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace rehearse::service::testing {
namespace {

class Executable : public ::testing::Test {
 protected:
  // A skip here also skips the test body, but TearDown still runs, with pid_ at -1.
  void SetUp() override {
    if (!std::filesystem::is_directory(sampleContentDir()))
      GTEST_SKIP() << "no sample content in " << sampleContentDir() << ": run ./dev setup";
  }
  void TearDown() override {
    // The check is essential: kill with -1 signals every process the user may signal. Any code
    // that has reaped the child therefore has to set pid_ back to -1. Waiting after the kill makes
    // sure the child is gone before dir_ is deleted.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The service takes a free port itself (port 0) and names it on its "serving" line: a port
  // found free here first could be taken by a test running beside this one before it binds.
  void launch(int port = 0) {
    std::vector<std::string> args = {REHEARSE_SERVICE_EXECUTABLE,
                                     "--data",
                                     (dir_.path() / "data").string(),
                                     "--content",
                                     sampleContentDir().string(),
                                     "--port",
                                     std::to_string(port),
                                     "--seed-demo"};
    // argv points into the strings of args, so args must be complete before this loop and must not
    // change until the spawn. The same holds for env and envp below.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The documented defaults are under test, so the child gets no demo settings.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("REHEARSE_DEMO_")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto log = (dir_.path() / "service.log").string();
    // File actions run in the child in the order they were added. Standard output is opened on the
    // log first, and then standard error is made a copy of it; the other way round, errors would
    // go to the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns the error number itself, hence the comparison with 0. It does not search
    // PATH, so the executable has to be given as a path. A failed ASSERT leaves launch() but not
    // the test that called it.
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The port on the launched service's "serving" line, once it is there; 0 if it ended first.
  int servedPort() {
    const std::string prefix = "serving http://127.0.0.1:";
    while (true) {
      std::string log = readFile(dir_.path() / "service.log");
      if (auto at = log.find(prefix); at != std::string::npos && log.find('/', at + prefix.size()) != std::string::npos)
        return std::stoi(log.substr(at + prefix.size()));
      // With WNOHANG this gives 0 while the child runs and its pid once it has ended. That call
      // also reaps it, so the pid must not be used again.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TempDir dir_;
  // Positive only while there is a child that still has to be waited for.
  pid_t pid_ = -1;
};

TEST_F(Executable, SeedDemoStartsOnAnEmptyFolderAndTheMenuShowsTheSchemeLinks) {
  auto started = std::chrono::steady_clock::now();
  launch();
  int port = servedPort();
  ASSERT_NE(port, 0) << readFile(dir_.path() / "service.log");
  httplib::Client c("127.0.0.1", port);
  bool ready = false;
  // Listening since its "serving" line; a load that slows it only makes this wait longer.
  while (!ready) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    // Any HTTP reply makes the result true, whatever its status; only a failed exchange is
    // retried.
    ready = static_cast<bool>(c.Get("/service/speaking.json"));
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ready) << readFile(dir_.path() / "service.log");
  auto startup = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The time is recorded and printed for information, and no limit is checked.
  RecordProperty("startup_seconds", std::to_string(startup));
  std::printf("rehearse-service answered %.3f s after launch\n", startup);

  // These are the built-in demo credentials. They hold because launch() keeps REHEARSE_DEMO_
  // variables of the developer's shell away from the child.
  auto signIn = c.Post("/service/api/login.php", httplib::Params{{"email", "demo@rehearse.test"},
                                                                 {"pw", "rehearse-demo"},
                                                                 {"deviceid", "browser"}});
  ASSERT_TRUE(signIn);
  auto session = nlohmann::json::parse(signIn->body);
  ASSERT_EQ(session["status_message"], "ok") << signIn->body;

  httplib::Headers browser = {
      {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120 Safari/537.36"},
      {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"},
      {"Accept-Language", "en-GB,en;q=0.9"}};
  auto menu = c.Get(
      "/service/menu.php?lang=EN&deviceid=browser&token=" + session["token"].get<std::string>() +
          "&userid=" + session["userid"].get<std::string>(),
      browser);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->status, 200);
  for (const char* link : {"href=\"close://menu\"", "href=\"open://", "href=\"pop://",
                           "href=\"pops://", "href=\"download://", "href=\"signout://\""})
    EXPECT_NE(menu->body.find(link), std::string::npos) << link;
  auto saved =
      c.Post("/service/api/get_saved_record.php", httplib::Params{{"deviceid", "browser"},
                                                                  {"token", session["token"]},
                                                                  {"userid", session["userid"]},
                                                                  {"module", "2"},
                                                                  {"ex", "ex1_elementary"}});
  ASSERT_TRUE(saved);
  auto demoRecords = nlohmann::json::parse(saved->body)["data"];
  // An ASSERT, since the next line reads element 0.
  ASSERT_EQ(demoRecords.size(), 1u) << "the demo starts with one saved recording";
  std::string audio = demoRecords[0]["audio"];
  // The record holds an absolute address, while the client wants a path, so everything before
  // "/service/" is cut off.
  EXPECT_EQ(c.Get(audio.substr(audio.find("/service/")))->get_header_value("Content-Type"),
            "audio/mpeg");
  // The guide the menu offers is really there.
  EXPECT_EQ(c.Get("/media/docs/user-guide.pdf")->status, 200);

  // Asks for an orderly stop and waits for it. Death by the signal itself would make WIFEXITED
  // false, so the service has to handle SIGTERM and return 0. The log is read after that, when
  // nothing more can be written to it.
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto log = readFile(dir_.path() / "service.log");
  EXPECT_NE(log.find("demo account demo@rehearse.test created"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /service/menu.php?lang=EN&deviceid=browser&token=-&userid=" +
                     session["userid"].get<std::string>() + " 200"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(session["token"].get<std::string>()), std::string::npos);
  EXPECT_EQ(log.find("rehearse-demo"), std::string::npos);
}

TEST_F(Executable, ASecondInstanceOnABusyPortFailsInsteadOfSharingIt) {
  ServiceConfig config;
  config.dataDir = dir_.path() / "first";
  config.contentDir = sampleContentDir();
  config.port = 0;
  config.log = [](const std::string&) {};
  // The first instance runs inside the test process and picks a free port; the second is the real
  // program, told to use that same port.
  Service first(config);
  int port = first.start();
  // Bounded, so that a second instance which did bind shows up as a failure, not a hang.
  std::string command = "timeout 10 " + std::string(REHEARSE_SERVICE_EXECUTABLE) + " --data " +
                        (dir_.path() / "second").string() + " --port " + std::to_string(port) +
                        " > " + (dir_.path() / "second.log").string() + " 2>&1";
  int status = std::system(command.c_str());
  // timeout passes on the program's own exit status but gives 124 when it had to stop it, so 1
  // means that the program gave up by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(readFile(dir_.path() / "second.log")
                .find("cannot listen on 127.0.0.1:" + std::to_string(port)),
            std::string::npos);
}

TEST(ExecutableCommandLine, RefusesToStartWithoutDataOrContentFolder) {
  TempDir dir;
  // In order: no data folder named, a content folder that does not exist, and a certificate
  // without its key. These give exit status 2, in contrast to the 1 of a port that cannot be
  // bound.
  for (std::string args :
       {std::string(" --content ") + dir.path().string(),
        " --data " + dir.path().string() + " --content " + (dir.path() / "missing").string(),
        " --data " + dir.path().string() + " --content " + dir.path().string() + " --tls-cert x"}) {
    int status = std::system((REHEARSE_SERVICE_EXECUTABLE + args + " > /dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
  }
}

}  // namespace
}  // namespace rehearse::service::testing
