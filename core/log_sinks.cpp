/*
 * Registers two log sinks, one for standard error with long lines shortened and one for a rotating
 * file that gets them at greater length. Each is returned as a registration object that must be
 * kept, since its destruction removes the sink.
 */
#include "core/log_sinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "core/utc_time.h"
#include "engine/log.h"

namespace rehearse {
namespace {

std::string formatted(LogLevel level, std::string_view line) {
  std::string text = level == LogLevel::Error ? "ERROR " : "";
  text.append(line);
  text += '\n';
  return text;
}

class RotatingFile {
 public:
  RotatingFile(std::filesystem::path file, std::size_t limit) : file_(std::move(file)), limit_(limit) {
    open();
  }
  ~RotatingFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  void write(std::string text) {
    // One huge line (a whole catalogue) must not break the bound either.
    if (text.size() > limit_) {
      text.resize(limit_ > 0 ? limit_ - 1 : 0);
      text += '\n';
    }
    // Held over the size test, rotation and write, so fd_ and size_ change together.
    std::lock_guard lock(mutex_);
    // With a limit of 100 and 90 bytes held, a 10-byte line still fits and an 11-byte one rotates
    // first. An empty file is never rotated.
    if (size_ > 0 && size_ + text.size() > limit_) rotate();
    if (fd_ < 0) return;
    // The log must never stop the app: a short or failed write is simply lost.
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) size_ += static_cast<std::size_t>(n);
  }

 private:
  void open() {
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Bytes left by an earlier run count toward the limit. A failed open leaves size_ at 0 and
    // write drops its lines.
    off_t end = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_END) : 0;
    size_ = end > 0 ? static_cast<std::size_t>(end) : 0;
  }

  void rotate() {
    if (fd_ >= 0) ::close(fd_);
    auto older = file_;
    older += ".1";
    std::rename(file_.c_str(), older.c_str());
    open();
  }

  std::filesystem::path file_;
  std::size_t limit_;
  std::mutex mutex_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace

// The sink held so far is removed before its handle is overwritten, and the source is zeroed so
// that its destructor does not remove the moved sink.
LogSinkRegistration& LogSinkRegistration::operator=(LogSinkRegistration&& other) noexcept {
  if (this != &other) {
    if (handle_) log::removeSink(handle_);
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}

LogSinkRegistration::~LogSinkRegistration() {
  if (handle_) log::removeSink(handle_);
}

std::string terminalLine(std::string_view line) {
  if (line.size() <= terminalLineLimit) return std::string(line);
  // Steps back over UTF-8 continuation bytes: if a three-byte character fills bytes 298 to 300,
  // the cut moves from 300 to 298.
  std::size_t cut = terminalLineLimit;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + " … (" + std::to_string(line.size() - cut) +
         " more bytes in debug.log)";
}

LogSinkRegistration addStandardErrorSink() {
  return LogSinkRegistration(log::addSink([](LogLevel level, std::string_view line) {
    auto text = formatted(level, terminalLine(line));
    std::fwrite(text.data(), 1, text.size(), stderr);
  }));
}

LogSinkRegistration addFileSink(const std::filesystem::path& dataFolder, std::size_t limitBytes) {
  // RotatingFile cannot be copied, so copies of the lambda share one descriptor, lock and size
  // through this pointer.
  auto file = std::make_shared<RotatingFile>(dataFolder / "debug.log", limitBytes);
  return LogSinkRegistration(log::addSink([file](LogLevel level, std::string_view line) {
    file->write(utcTimeText("%Y-%m-%dT%H:%M:%SZ ") + formatted(level, line));
  }));
}

}  // namespace rehearse
