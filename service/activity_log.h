/*
 * Declares the activity record and the class that stores it through a database it does not own.
 */
#pragma once

#include "service/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rehearse::service {

// Filled by position in activityLog, so keep the order: swapped neighbours of the same type would
// still compile.
struct ActivityEntry {
  std::int64_t userId = 0;
  std::int64_t module = 0;
  std::optional<std::string> ex;  // the public-speaking module sends none
  std::string category;
  std::string op;
};

class ActivityLog {
 public:
  explicit ActivityLog(Database& db) : db_(db) {}
  void add(const ActivityEntry& entry);

 private:
  Database& db_;
};

}  // namespace rehearse::service
