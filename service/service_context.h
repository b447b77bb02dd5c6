#pragma once

#include "service/accounts.h"
#include "service/activity_log.h"
#include "service/base_urls.h"
#include "service/content_store.h"
#include "service/database.h"
#include "service/forum.h"
#include "service/practices.h"
#include "service/recordings.h"
#include "service/service_config.h"

#include <atomic>
#include <filesystem>

namespace rehearse::service {

// What every route handler reaches: the stores, the content and where files go.
struct ServiceContext {
  explicit ServiceContext(ServiceConfig cfg);

  ServiceConfig config;
  Database db;
  Accounts accounts;
  Recordings recordings;
  Forum forum;
  Practices practices;
  ActivityLog activity;
  ContentStore content;
  std::filesystem::path recordingsDir;  // stored recordings, served by unguessable name
  std::filesystem::path incomingDir;    // uploads being received
  std::filesystem::path legacyDir;      // the legacy server's upload folder
  std::atomic<int> port{0};             // the bound port, for addresses when Host is unusable

  BaseUrls urlsFor(const httplib::Request& req) const {
    return baseUrlsFor(req, config.tls(), config.host, port.load());
  }
};

}  // namespace rehearse::service
