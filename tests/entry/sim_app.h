#pragma once
// The app as it runs, on the simulated phone, without a test framework: every component type
// registered, the shared services attached, the real scene files loaded. The unit suites and
// the fuzz targets start the app the same way.
#include <filesystem>
#include <string>

#include "app/app_components.h"
#include "app/app_services.h"
#include "runtime/sim/harness.h"

namespace rehearse::test {

inline constexpr const char* serviceBase = "https://service.test/app/";
inline constexpr const char* siteBase = "https://site.test/";

inline ServiceConfig testConfig() {
  ServiceConfig config;
  config.ServiceBaseUrl = serviceBase;
  config.SiteBaseUrl = siteBase;
  config.LegacyBaseUrl = "http://legacy.test/";
  return config;
}

inline std::string serviceUrl(const std::string& path) { return serviceBase + path; }
inline std::string siteUrl(const std::string& path) { return siteBase + path; }

// One run of the app on its own simulated phone, for tests that compare several phones.
struct SimApp {
  explicit SimApp(std::filesystem::path sceneFolder = SimHarness::defaultSceneFolder()) : h(std::move(sceneFolder)) {
    registerAppComponents(h.registry());
    services.attach(h.runtime());
  }
  // The app with its background work on the caller's `background` (a thread, as on a phone)
  // from the start: the services hold the one they are made with.
  explicit SimApp(Background& background)
      : h(SimHarness::defaultSceneFolder()), services(withBackground(h, background), testConfig()) {
    registerAppComponents(h.registry());
    services.attach(h.runtime());
  }
  // The app started on a data folder that an earlier run left, the settings read from it.
  SimApp(std::filesystem::path sceneFolder, std::filesystem::path dataFolder)
      : h(std::move(sceneFolder), std::move(dataFolder)) {
    registerAppComponents(h.registry());
    services.attach(h.runtime());
  }
  // Opens a scene and runs its first frame (the controllers' start steps).
  std::string launch(const std::string& scene = "HomeScene") {
    std::string error = h.load(scene);
    if (error.empty()) h.frame();
    return error;
  }

  SimHarness h;
  AppServices services{h.platform(), testConfig()};

 private:
  static Platform& withBackground(SimHarness& h, Background& background) {
    h.platform().background = &background;
    return h.platform();
  }
};

}  // namespace rehearse::test
