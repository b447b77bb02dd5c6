// The app executable's start, as a process: what it refuses before Qt starts, with which exit
// status, and where it says why. It runs without a display, so a start that went on into Qt
// would end otherwise (Qt aborts without a display).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// search for the message and not as an error here.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps spaces and shell characters in a path literal. The text must not contain a single quote,
// which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct Exit {
  // Stays -1 unless the process exited normally, so it can't be mistaken for a real exit status,
  // which is 0 to 255.
  int status = -1;
  std::string out, err;
};

class AppStart : public ::testing::Test {
 protected:
  void SetUp() override {
    auto test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and the test's name keep runs side by side out of each other's folders.
    folder = std::filesystem::temp_directory_path() /
             ("rehearse-app-start-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The app on `data` with the given arguments and extra environment ("NAME=value ...").
  Exit run(const std::filesystem::path& data, const std::string& arguments,
          const std::string& environment = "") {
    auto out = folder / "out.txt", err = folder / "err.txt";
    // The display variables are removed first, then the extra settings apply, since env reads
    // NAME=value words before the command. Environment and arguments go in unquoted so that the
    // shell splits them into words; a value with a space would break apart.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment;
    command += " " + quoted(REHEARSE_APP) + " --data " + quoted(data.string()) + " " + arguments;
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    // The result is a wait status, not an exit code, and has to be unpacked. A start that aborts
    // gives -1, or 128 plus the signal if a shell reports it, and neither equals the 2 expected of
    // a refusal.
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out), readAll(err)};
  }

  std::filesystem::path folder;
};

TEST_F(AppStart, APlainHttpBaseUrlOffLoopbackStopsTheStartWithStatus2AndSaysWhy) {
  struct Case {
    std::string source, arguments, environment, configFile, message;
  };
  const std::string rule =
      " is refused: plain http is allowed only for 127.0.0.1 and ::1; use https://";
  // One case for each place a setting can come from. The environment's address has no final slash
  // but is reported with one, and localhost is refused because the rule admits only the two
  // literal addresses.
  const Case cases[]{
      {"command line", "--service-base-url=http://example.org/service/", "", "",
       "ServiceBaseUrl \"http://example.org/service/\"" + rule},
      {"environment", "", "REHEARSE_SITE_BASE_URL=http://example.org/site", "",
       "SiteBaseUrl \"http://example.org/site/\"" + rule},
      {"config file", "", "", "ServiceBaseUrl = http://localhost:8787/service/\n",
       "ServiceBaseUrl \"http://localhost:8787/service/\"" + rule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Each case gets its own data folder, so neither the settings file nor the log of one can
    // satisfy or upset the next.
    auto data = folder / c.source;
    std::filesystem::create_directories(data);
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the app starts.
    if (!c.configFile.empty()) std::ofstream(data / "rehearse.conf") << c.configFile;
    Exit started = run(data, c.arguments, c.environment);
    EXPECT_EQ(started.status, 2) << started.err;
    EXPECT_NE(started.err.find(c.message), std::string::npos) << started.err;
    EXPECT_NE(readAll(data / "debug.log").find(c.message), std::string::npos) << "logged as well";
  }
}

TEST_F(AppStart, HelpAndAMistakenFlagNeedNoDisplay) {
  Exit help = run(folder, "--help");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("usage: rehearse"), std::string::npos) << help.out;
  // The shell passes "soon" as a separate argument, the value that the flag then fails to read as
  // a number.
  Exit mistaken = run(folder, "--after soon");
  EXPECT_EQ(mistaken.status, 2) << mistaken.err;
  EXPECT_NE(mistaken.err.find("--after needs a number of seconds, not soon"), std::string::npos);
}

}  // namespace
