#pragma once
// A file for bytes the app sets aside while it runs and reads back by position: made in a
// folder of the app's own, exclusively, with no name anyone can open (never linked, or
// unlinked at once), so a killed app leaves nothing behind and no other process reads it.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace rehearse {

class ScratchFile {
 public:
  // Null, with the reason in `problem`, when the folder cannot hold one.
  static std::unique_ptr<ScratchFile> create(const std::filesystem::path& folder, std::string& problem) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
      // A file system without unnamed files: a random name, made exclusively, gone at once.
      std::string name = (folder / "scratch-XXXXXX").string();
      fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) {
      problem = "cannot make a scratch file in " + folder.string() + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ScratchFile>(new ScratchFile(fd));
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { ::close(fd_); }

  // False when not every byte went in (a full disk).
  bool write(std::uint64_t at, std::span<const std::byte> bytes) {
    return whole(at, bytes, [this](const std::byte* p, std::size_t n, off_t o) { return ::pwrite(fd_, p, n, o); });
  }
  // False when not every byte came back.
  bool read(std::uint64_t at, std::span<std::byte> bytes) const {
    return whole(at, bytes, [this](std::byte* p, std::size_t n, off_t o) { return ::pread(fd_, p, n, o); });
  }
  // Only the first `size` bytes stay, and the disk holds no more than they need.
  void truncate(std::uint64_t size) { [[maybe_unused]] int ignored = ::ftruncate(fd_, off_t(size)); }

 private:
  explicit ScratchFile(int fd) : fd_(fd) {}
  // `transfer` until every byte is through; a call may move fewer bytes than asked.
  template <class Byte, class Transfer>
  static bool whole(std::uint64_t at, std::span<Byte> bytes, Transfer transfer) {
    while (!bytes.empty()) {
      const ssize_t n = transfer(bytes.data(), bytes.size(), off_t(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes = bytes.subspan(std::size_t(n));
      at += std::uint64_t(n);
    }
    return true;
  }
  int fd_;
};

}  // namespace rehearse
