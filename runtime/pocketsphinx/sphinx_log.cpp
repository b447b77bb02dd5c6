#include "runtime/pocketsphinx/sphinx_log.h"

#include <sphinxbase/err.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace rehearse::sphinx_log {

namespace {

thread_local std::string lastErrorLine;

// Lines arrive as `ERROR: "dict.c", line 275: Failed to open ...`; the source position
// means nothing to a user.
std::string withoutSourcePosition(std::string text) {
  auto line = text.find("\", line ");
  if (line == std::string::npos) return text;
  auto colon = text.find(": ", line);
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

void hook(void*, err_lvl_t level, const char* format, ...) {
  if (level != ERR_ERROR && level != ERR_FATAL) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  lastErrorLine = withoutSourcePosition(text);
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The configuration table goes straight to the log stream, not through the hook.
    err_set_logfp(nullptr);
    err_set_callback(hook, nullptr);
  });
}

std::string lastError() { return lastErrorLine; }
void clearLastError() { lastErrorLine.clear(); }

}  // namespace rehearse::sphinx_log
