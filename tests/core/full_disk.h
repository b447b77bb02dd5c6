#pragma once
// A full file system for the length of a scope, without root or a mount: the process's file-size
// limit goes to zero, so every write to a regular file fails (EFBIG, "File too large") as it
// would on a full disk, in whatever code does the writing, while opening, renaming and removing
// still work. Pipes and terminals are not files, so the test's own output is untouched.
#include <sys/resource.h>

#include <csignal>

namespace rehearse::test {

class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Without this the first refused write would end the process.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace rehearse::test
