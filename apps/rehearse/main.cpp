// rehearse: the app on a desktop (see --help and the README's "Running the app").
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "app/app_components.h"
#include "app/app_services.h"
#include "apps/rehearse/app_options.h"
#include "apps/rehearse/process_clock.h"
#include "core/log_sinks.h"
#include "core/service_config.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"
#include "runtime/qt/rules/automation_script.h"
#include "runtime/qt/memory_return.h"
#include "runtime/qt/phone_window.h"
#include "runtime/qt/qt_platform.h"
#include "runtime/qt/rules/script_runner.h"
#include "runtime/qt/window_script_host.h"
#include "speech/shared_recognizers.h"

using namespace rehearse;

namespace {

std::filesystem::path dataFolderFor(const AppOptions& options) {
  if (options.dataFolder) return std::filesystem::absolute(*options.dataFolder);
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

// Where the start-up time goes, for the log and bench/startup: each phase's end, in seconds
// since the process started (so loading the libraries counts as the first).
class StartupPhases {
 public:
  void mark(const char* phase) { marks_.emplace_back(phase, secondsSinceProcessStart()); }
  std::string text() const {
    std::string out = "start-up:";
    double before = 0;
    char part[96];
    for (const auto& [phase, at] : marks_) {
      std::snprintf(part, sizeof part, " %s %.3f s (+%.3f)", phase, at, at - before);
      out += part;
      before = at;
    }
    return out;
  }

 private:
  std::vector<std::pair<const char*, double>> marks_;
};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  StartupPhases phases;
  phases.mark("libraries");
  limitAllocatorArenas();
  // The web engine's sandbox cannot run as root (containers, CI); only then is it turned off.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  // Read before Qt starts, so that --help, a mistyped flag and a refused service need no
  // display. Qt's own flags (-platform ...) pass through both readers untouched.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  AppOptions options = parseAppOptions(arguments);
  if (options.help) {
    std::cout << appUsage;
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "rehearse: " << options.error << "\n" << appUsage;
    return 2;
  }
  std::optional<ParsedScript> script;
  if (options.script) {
    auto text = readFile(*options.script);
    if (!text) {
      std::cerr << "rehearse: cannot read the script " << *options.script << "\n";
      return 2;
    }
    script = parseAutomationScript(*text);
    if (!script->error.empty()) {
      std::cerr << "rehearse: " << *options.script << " " << script->error << "\n";
      return 2;
    }
  }

  // The names place the default data folder; they need no application object.
  QCoreApplication::setOrganizationName("Rehearse");
  QCoreApplication::setApplicationName("Rehearse");
  std::filesystem::path dataFolder = dataFolderFor(options);
  std::error_code ec;
  std::filesystem::create_directories(dataFolder, ec);
  auto stderrSink = addStandardErrorSink();
  auto fileSink = addFileSink(dataFolder);

  ConfigSources sources;
  sources.defaultConfigFile = dataFolder / "rehearse.conf";
  sources.arguments = arguments;
  ConfigLoad config = loadServiceConfig(sources);
  for (const auto& problem : config.problems) log::error(problem);
  // A service the app must not talk to stops it here, before any window or request, the way
  // a mistaken command line does.
  auto refused = refusedBaseUrls(config.config);
  for (const auto& message : refused) log::error(message);
  if (!refused.empty()) return 2;

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The web engine prints its whole GL set-up at start; the app's log is for the app.
  QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
  phases.mark("options");
  QApplication app(argc, argv);
  phases.mark("toolkit");

  QtPlatform qt(dataFolder, {REHEARSE_PICTURES_DIR, REHEARSE_SOUNDS_DIR, REHEARSE_VIDEOS_DIR}, config.config);
  // Speech to text runs on the device, with pocketsphinx, on every platform.
  PocketsphinxRecognizerFactory pocketsphinx;
  // The VR scenes' components take the main scene's loaded model instead of loading another.
  SharedSpeechRecognizers speech(pocketsphinx);
  qt.platform().speech = &speech;
  phases.mark("platform");
  AppServices services(qt.platform(), config.config);
  ComponentRegistry registry;
  registerAppComponents(registry);
  Runtime runtime(qt.platform(), registry, REHEARSE_SCENES_DIR);
  services.attach(runtime);
  if (auto error = runtime.loadSceneNow(options.scene); !error.empty()) {
    log::error(error);
    return 1;
  }
  phases.mark("scene");

  WindowScriptHost host(qt);
  std::unique_ptr<ScriptRunner> runner;
  if (script)
    runner = std::make_unique<ScriptRunner>(std::move(script->steps), runtime, host, [](const std::string& line) {
      std::cout << line << std::endl;
    });
  bool ending = false;
  bool drawn = false;
  qt.afterFrame = [&]() -> double {
    if (ending) return restsForGood;
    if (!drawn) {
      drawn = true;
      phases.mark("first frame");
      log::info(phases.text());
    }
    double wait = restsForGood;
    if (runner) {
      double now = secondsSinceProcessStart();
      if (auto code = runner->poll(now)) {
        ending = true;
        QCoreApplication::exit(*code);
        return restsForGood;
      }
      wait = runner->nextPoll(now);
    }
    if (options.screenshot && qt.now() >= options.screenshotAfter) {
      ending = true;
      std::string failed = qt.window().saveScreenshot(*options.screenshot);
      if (!failed.empty()) log::error(failed);
      QCoreApplication::exit(failed.empty() ? 0 : 1);
      return restsForGood;
    }
    if (options.screenshot) wait = std::min(wait, options.screenshotAfter - qt.now());
    return wait;
  };

  qt.window().show();
  phases.mark("window");
  qt.run(runtime);
  return app.exec();
}
