#pragma once
// The services every controller shares, made once per run of the app and handed to the
// runtime as context: the settings store, the service client and its configuration.
// The Qt app and the behaviour tests build the same bundle, so what a test drives is what
// the app runs.
#include <filesystem>
#include <memory>

#include "core/prefs_store.h"
#include "core/service_client.h"
#include "core/service_config.h"
#include "platform/platform.h"

namespace rehearse {

class Runtime;

struct AppServices {
  AppServices(Platform& platform, ServiceConfig config, const std::filesystem::path& dataFolder);

  ServiceConfig config;
  PrefsStore prefs;
  ServiceClient service;

  // Makes the services reachable as runtime.context<PrefsStore>(), <ServiceClient>() and
  // <ServiceConfig>().
  void attach(Runtime& runtime);
};

}  // namespace rehearse
