#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "service/reply_delay.h"

namespace rehearse::service {

// Everything the service is told from outside; nothing here is read from a built-in secret.
struct ServiceConfig {
  std::filesystem::path dataDir;     // SQLite file and stored recordings
  std::filesystem::path contentDir;  // catalogues, link tables, pages, media (generated)
  std::string host = "127.0.0.1";
  int port = 8787;                // 0 picks a free port (tests)
  std::filesystem::path tlsCert;  // both set: HTTPS
  std::filesystem::path tlsKey;
  std::size_t uploadLimit = 100u * 1024u * 1024u;
  int passwordIterations = 310000;              // PBKDF2-HMAC-SHA256 work factor for new hashes
  std::function<void(const std::string&)> log;  // one line per call; stderr when empty
  std::vector<ReplyDelay> replyDelays;          // fault tests only: slowed replies
  std::vector<ReplyDelay> replyHolds;           // fault tests only: handled, reply held

  bool tls() const { return !tlsCert.empty() && !tlsKey.empty(); }
};

}  // namespace rehearse::service
