#pragma once
// Where the debug log goes in the app: standard error, and a size-bounded file in the data
// folder. The file sink rotates: when the next line would take "debug.log" past its limit, the
// file is renamed to "debug.log.1" (replacing the older one) and a new "debug.log" is begun, so
// the log never takes more than twice the limit on disk and the latest lines are always kept
// (a single line longer than the limit is cut to it).
// Both files are readable by their owner only. Error lines carry "ERROR " in front; file lines
// start with their UTC time.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace rehearse {

// Removes its sink when it goes; move-only.
class LogSinkRegistration {
 public:
  LogSinkRegistration() = default;
  explicit LogSinkRegistration(int handle) : handle_(handle) {}
  LogSinkRegistration(LogSinkRegistration&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  LogSinkRegistration& operator=(LogSinkRegistration&& other) noexcept;
  LogSinkRegistration(const LogSinkRegistration&) = delete;
  LogSinkRegistration& operator=(const LogSinkRegistration&) = delete;
  ~LogSinkRegistration();

 private:
  int handle_ = 0;
};

inline constexpr std::size_t defaultLogFileLimit = 1024 * 1024;

// Standard error is a terminal to read: a line longer than `terminalLineLimit` bytes (a whole
// catalogue or page reply) is cut there, at a character's start, and says that the file has
// it whole.
inline constexpr std::size_t terminalLineLimit = 300;
std::string terminalLine(std::string_view line);

LogSinkRegistration addStandardErrorSink();
LogSinkRegistration addFileSink(const std::filesystem::path& dataFolder,
                                std::size_t limitBytes = defaultLogFileLimit);

}  // namespace rehearse
