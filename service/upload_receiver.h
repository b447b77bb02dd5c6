#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace httplib {
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace rehearse::service {

// A file written under a temporary name. It is removed when this object goes away unless
// it was moved into place first, so a refused or cut upload leaves nothing behind.
class TempFile {
 public:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }
  // Renames the file to `target`; false (and the file still temporary) when that fails.
  bool moveTo(const std::filesystem::path& target);

 private:
  std::filesystem::path path_;
};

struct UploadRules {
  std::string fileField;              // "audio", or "file" on the legacy server
  std::filesystem::path incomingDir;  // same file system as the final folder, so rename is atomic
  std::uint64_t limit = 0;            // bytes of the file part
};

struct ReceivedUpload {
  std::map<std::string, std::string> fields;
  std::string fileName;  // as the client named it
  std::uint64_t size = 0;
  TempFile file;
};

struct UploadError {
  int status = 400;
  std::string message;
};

// Reads a multipart/form-data body: text parts into `fields`, the one file part streamed to
// a temporary file. The whole body is always read to its end, also when it is refused, so the
// client gets to read the answer instead of a reset connection.
std::variant<ReceivedUpload, UploadError> receiveUpload(const httplib::Request& req,
                                                        httplib::Response& res,
                                                        const httplib::ContentReader& reader,
                                                        const UploadRules& rules);

std::string megabytes(std::uint64_t bytes);

}  // namespace rehearse::service
