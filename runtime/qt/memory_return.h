#pragma once
// Memory that a practice used goes back to the system. glibc keeps freed memory in its
// arenas, one set per thread that allocated (up to eight per core), so a practice's
// recording, decoding and upload leave the process tens of megabytes larger each time,
// though nothing leaks. On the desktop the number of arenas is capped at start, and the
// arenas are trimmed whenever the app comes to rest after a stretch of work (the end of a
// practice is one: its save and upload are done by then). Elsewhere the platform's
// allocator applies and both are no-ops.
namespace rehearse {

// Before any thread starts.
void limitAllocatorArenas();
// Hands the free pages at the top and inside the arenas back to the system.
void returnFreedMemory();

}  // namespace rehearse
