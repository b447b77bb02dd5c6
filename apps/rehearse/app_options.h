#pragma once
// The app's own command line; the service settings (--service-base-url=... and the rest, see
// core/service_config.h) and Qt's own flags share it and are left for their readers.
//
//   --data DIR                 persistent data folder (default: the platform's app data folder)
//   --scene NAME               first scene (default SplashScene)
//   --screenshot FILE          save the window as PNG after --after seconds (default 3), then quit
//   --after SECONDS
//   --script FILE              automation mode: run the line script against the window
#include <optional>
#include <string>
#include <vector>

namespace rehearse {

struct AppOptions {
  std::optional<std::string> dataFolder;
  std::string scene = "SplashScene";
  std::optional<std::string> screenshot;
  double screenshotAfter = 3;
  std::optional<std::string> script;
  bool help = false;
  std::string error;  // a flag of ours that could not be used
};

AppOptions parseAppOptions(const std::vector<std::string>& arguments);

inline constexpr const char* appUsage =
    "usage: rehearse [--data DIR] [--scene NAME] [--script FILE] [--screenshot FILE [--after SECONDS]]\n"
    "                [--config=FILE] [--service-base-url=URL] [--site-base-url=URL] [--legacy-base-url=URL]\n"
    "                [--legacy-user-id=ID] [--extra-ca-file=PEM]\n";

}  // namespace rehearse
