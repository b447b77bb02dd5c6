#pragma once
// The services every controller shares, made once per run of the app and handed to the
// runtime as context: the core's settings store and service client (with the app's MP3
// decoder wired in); the configuration is the client's (service.config()).
// The Qt app and the behaviour tests build the same bundle, so what a test drives is what
// the app runs.

#include "core/app_core.h"
#include "core/service_config.h"
#include "platform/platform.h"

namespace rehearse {

class Runtime;

struct AppServices {
  // The store and local files live in the platform device's persistent data folder.
  AppServices(Platform& platform, ServiceConfig config);

  AppCore core;
  PrefsStore& prefs;
  ServiceClient& service;

  // Makes the services reachable as runtime.context<PrefsStore>() and <ServiceClient>().
  void attach(Runtime& runtime);
};

}  // namespace rehearse
