#pragma once

#include "service/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rehearse::service {

// A public-speaking VR practice prepared on the landing page: which slides, which room,
// how many minutes.
struct Practice {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string slideSet;
  std::string scene;
  std::int64_t esttime = 0;
};

class Practices {
 public:
  explicit Practices(Database& db) : db_(db) {}

  std::int64_t create(std::int64_t userId, const std::string& slideSet, const std::string& scene,
                      std::int64_t esttime);
  std::optional<Practice> findOwn(std::int64_t id, std::int64_t userId);

 private:
  Database& db_;
};

}  // namespace rehearse::service
