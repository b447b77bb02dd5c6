#pragma once

#include "service/database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rehearse::service {

struct ForumPost {
  std::int64_t id = 0;
  std::string author;
  std::string posted;
  std::string transcript;
  std::string file;
  double duration = 0;
};

// Shared recordings. A post refers to its recording, so deleting the recording removes it.
class Forum {
 public:
  explicit Forum(Database& db) : db_(db) {}

  // False when the recording is not the caller's own.
  bool share(const std::string& forum, std::int64_t recordingId, std::int64_t userId);
  std::vector<ForumPost> posts(const std::string& forum, std::int64_t module);

 private:
  Database& db_;
};

}  // namespace rehearse::service
