/*
 * Gives tests a disposable folder, a record of log output and whole-file reading and writing. The
 * folder and the log sink are tied to object lifetime: the constructor acquires them and the
 * destructor releases them, so a failed assertion that leaves the test early still cleans up.
 */
#pragma once
// Small fixtures the core tests share: a private temporary folder and a capture of the log.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"

namespace rehearse::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rehearse-core-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have taken the folder's permissions away; without them back, removal would fail.
    // The error_code overloads report failure without throwing from a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  // The sink holds this, which is why copying is deleted. lines_ is declared before handle_, so it
  // exists before the sink can be called.
  LogCapture()
      : handle_(log::addSink([this](LogLevel level, std::string_view line) {
          lines_.push_back({level, std::string(line)});
        })) {}
  ~LogCapture() { log::removeSink(handle_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  std::string all() const {
    std::string text;
    for (auto& line : lines_) text += line.text + "\n";
    return text;
  }
  bool hasError() const {
    for (auto& line : lines_)
      if (line.level == LogLevel::Error) return true;
    return false;
  }

 private:
  std::vector<LogLine> lines_;
  int handle_;
};

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace rehearse::test
