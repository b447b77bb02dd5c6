/*
 * Keeps one process-wide list of sinks under a mutex and passes each written line to them.
 */
#include "engine/log.h"

#include <mutex>
#include <utility>
#include <vector>

namespace rehearse::log {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<int, LogSink>> sinks;
  int next = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void write(LogLevel level, std::string_view line) {
  auto& r = registry();
  // The sinks are called from a copy, after the lock is released: a sink that itself logs, or adds
  // or removes a sink, would otherwise lock the same mutex twice.
  std::vector<LogSink> sinks;
  {
    std::lock_guard lock(r.mutex);
    for (auto& [handle, sink] : r.sinks) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(level, line);
}

void info(std::string_view line) { write(LogLevel::Info, line); }
void error(std::string_view line) { write(LogLevel::Error, line); }

int addSink(LogSink sink) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.sinks.emplace_back(r.next, std::move(sink));
  return r.next++;
}

void removeSink(int handle) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.sinks, [&](auto& entry) { return entry.first == handle; });
}

}  // namespace rehearse::log
