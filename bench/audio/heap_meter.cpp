// Replaces the C allocator's entry points for this executable and forwards to glibc's own;
// every allocation in the process (operator new, the shared LAME library) comes through here.
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" {
// glibc also exports its allocator under these names, so the replacements below can reach it
// without calling themselves.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace rehearse::bench {
namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

// Counts the usable size, not the requested one, because uncount must later find the same figure
// from the pointer alone. A failed allocation adds nothing.
void* counted(void* block) {
  if (block) {
    const std::size_t now = inUse += malloc_usable_size(block);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so a higher peak from another thread is kept: with now 500
    // and seen 400, a concurrent 600 ends the loop.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
  }
  return block;
}

void uncount(void* block) {
  if (block) inUse -= malloc_usable_size(block);
}

}  // namespace

std::size_t heapInUse() { return inUse.load(); }
void resetHeapPeak() { peak = inUse.load(); }
std::size_t heapPeak() { return peak.load(); }

}  // namespace rehearse::bench

using rehearse::bench::counted;
using rehearse::bench::uncount;

extern "C" {

void* malloc(std::size_t size) { return counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return counted(__libc_calloc(count, size)); }
void free(void* block) {
  // The size can only be read while the block is still allocated.
  uncount(block);
  __libc_free(block);
}
void* realloc(void* block, std::size_t size) {
  // Taken off first, since realloc may release the old block; a null block subtracts nothing.
  uncount(block);
  return counted(__libc_realloc(block, size));
}
void* memalign(std::size_t alignment, std::size_t size) { return counted(__libc_memalign(alignment, size)); }
// The memalign above already counts the block; counting here would add it twice.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"
