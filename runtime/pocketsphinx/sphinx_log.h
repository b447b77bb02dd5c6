#pragma once
// pocketsphinx writes its progress and its errors through one process-wide hook. The
// progress (dozens of lines per model load) stays out of the app's debug log; the last
// error is kept per thread, so that a failed load can say which file and why.
#include <string>

namespace rehearse::sphinx_log {

// Installs the hook once; later calls do nothing.
void install();

// The last error pocketsphinx reported on this thread, or empty.
std::string lastError();
void clearLastError();

}  // namespace rehearse::sphinx_log
