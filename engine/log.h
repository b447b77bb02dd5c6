#pragma once
// The debug log: a plain line log of informational lines and one error level. Every line
// goes to all sinks in the order they were added; the app adds standard error and a file
// sink, tests add a capture.
#include <functional>
#include <string>
#include <string_view>

namespace rehearse {

enum class LogLevel { Info, Error };

using LogSink = std::function<void(LogLevel, std::string_view line)>;

namespace log {

void info(std::string_view line);
void error(std::string_view line);
void write(LogLevel level, std::string_view line);

// Returns a handle for removeSink. Sinks are called on the thread that writes the line.
int addSink(LogSink sink);
void removeSink(int handle);

}  // namespace log
}  // namespace rehearse
