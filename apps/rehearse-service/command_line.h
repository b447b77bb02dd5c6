/*
 * Declares what the service's start-up needs from its arguments: the parsed settings, the usage
 * text and the parser that yields either a CommandLine or a message. The caller must look at which
 * of the two the variant holds before using it. A request for help comes back as a message too,
 * not as a CommandLine.
 */
#pragma once

#include "service/demo_seed.h"
#include "service/service_config.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rehearse::service {

struct CommandLine {
  ServiceConfig config;
  bool seedDemo = false;
  DemoAccount demo;
};

// main tells help from an error by the leading "usage:", so this text must keep that start, and an
// error that appends it must put its own words first.
inline constexpr const char* kUsage =
    "usage: rehearse-service --data DIR [--content DIR] [--host 127.0.0.1] [--port 8787]\n"
    "                        [--tls-cert FILE --tls-key FILE] [--seed-demo]\n"
    "                        [--demo-email ADDRESS] [--demo-password PASSWORD]\n"
    "                        [--delay-reply PATH-PREFIX=SECONDS]...\n"
    "                        [--hold-reply PATH-PREFIX=SECONDS]...\n"
    "  --content defaults to build/sample of the source tree (made by ./dev setup)\n"
    "  demo account: --demo-email / $REHEARSE_DEMO_EMAIL (default demo@rehearse.test),\n"
    "                --demo-password / $REHEARSE_DEMO_PASSWORD (default rehearse-demo)\n"
    "  --delay-reply, for fault tests only: requests whose path starts with PATH-PREFIX are\n"
    "                answered SECONDS late (repeatable; the first matching prefix counts)\n"
    "  --hold-reply, for fault tests only: the same, but the request is handled first (an\n"
    "               upload is stored) and only its reply waits\n"
    "  point the app at 127.0.0.1, not at \"localhost\": the app treats page addresses that\n"
    "  contain \"localhost\" as blank placeholders and never shows them\n";

// The parsed command line, or an error text for the operator.
std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args,
                                                        const std::string& executable);

}  // namespace rehearse::service
