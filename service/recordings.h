#pragma once

#include "service/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rehearse::service {

struct Recording {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string category;  // "interpreting" or "publicspeaking"
  std::int64_t module = 0;
  std::string ex;  // exercise tag, for example ex1_elementary
  std::optional<std::int64_t> practiceId;
  std::string transcript;
  std::string vrmode;
  std::string file;  // stored name under the recordings folder
  std::int64_t size = 0;
  double duration = 0;  // seconds
  std::string saved;
  // The app's own id of the upload, the same on every send of it; empty from older apps.
  std::string uploadId;
};

class Recordings {
 public:
  explicit Recordings(Database& db) : db_(db) {}

  std::int64_t add(const Recording& recording);
  // The user's recording that an upload of this id stored already.
  std::optional<std::int64_t> findUpload(std::int64_t userId, const std::string& uploadId);
  std::optional<Recording> find(std::int64_t id);
  // The user's recordings of one module and exercise tag, newest first.
  std::vector<Recording> listForExercise(std::int64_t userId, std::int64_t module,
                                         const std::string& ex);
  std::vector<Recording> listForPractices(std::int64_t userId);
  std::vector<Recording> all();
  // Deletes only the caller's own record; the stored file name when something was deleted.
  std::optional<std::string> removeOwn(std::int64_t id, std::int64_t userId);

 private:
  Database& db_;
};

}  // namespace rehearse::service
