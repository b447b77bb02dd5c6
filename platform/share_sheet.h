#pragma once
#include <filesystem>
#include <string>

namespace rehearse {

// The system share sheet: hands a file to other apps.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const std::filesystem::path& file, const std::string& subject, const std::string& text) = 0;
};

}  // namespace rehearse
