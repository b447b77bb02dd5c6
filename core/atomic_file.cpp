/*
 * Replaces a file through a temporary sibling and turns failed system calls into errors worded
 * from errno, which must be read before any cleanup call can change it. Until the rename succeeds,
 * a failure removes the temporary file and leaves the target untouched; a folder sync error comes
 * when the new text is already in place.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rehearse {
namespace {

constexpr mode_t ownerOnly = 0600;

Error systemError(std::string_view what, const std::filesystem::path& path) {
  return {std::string(what) + " " + path.string() + ": " + std::strerror(errno)};
}

// Writes all of `text`, retrying short writes and interrupted calls.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure, or the loop could spin forever.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename is only durable once the folder entry itself has reached the disk.
bool syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

Result<> writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
  auto temp = file;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly);
  if (fd < 0) return systemError("cannot create", temp);
  // open applies its mode only to a file it creates, so fchmod covers a leftover one. The chain
  // stops at the first failure, keeping its errno for the next line.
  bool written = ::fchmod(fd, ownerOnly) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  Error failure = written ? Error{} : systemError("cannot write", temp);
  if (::close(fd) != 0 && written) {
    written = false;
    failure = systemError("cannot close", temp);
  }
  if (!written) {
    ::unlink(temp.c_str());
    return failure;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    failure = systemError("cannot rename over", file);
    ::unlink(temp.c_str());
    return failure;
  }
  // A bare name such as "a.txt" has an empty parent path, which cannot be opened, so the current
  // folder stands in.
  auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!syncFolder(folder)) return systemError("cannot sync folder", folder);
  return {};
}

}  // namespace rehearse
