/*
 * Turns the service's arguments into a CommandLine, or into a text for the operator when help is
 * asked for or an option cannot be used. A first pass handles the flag, the repeatable delays and
 * help on the spot and gathers other name and value pairs in a map. A second pass assigns those
 * pairs, and the checks that need the whole set, such as paired TLS files, come last.
 */
#include "command_line.h"

#include <charconv>
#include <filesystem>
#include <map>

namespace rehearse::service {
namespace {

// The executable sits in <build>/apps/rehearse-service; ./dev makes the content in build/sample.
std::filesystem::path defaultContentDir(const std::string& executable) {
  std::error_code ec;
  auto exe = std::filesystem::weakly_canonical(executable, ec);
  // Climbs towards the root: /src/build/apps/rehearse-service/rehearse-service finds
  // /src/build/sample at the third folder tried.
  for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / "sample")) return dir / "sample";
    if (std::filesystem::is_directory(dir / "build" / "sample")) return dir / "build" / "sample";
  }
  // Relative to the working directory, for when no parent folder holds the content.
  return std::filesystem::path("build") / "sample";
}

}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args,
                                                        const std::string& executable) {
  CommandLine cl;
  // Filled in first, so that --demo-email and --demo-password replace these values below.
  cl.demo = demoAccountFromEnvironment();
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    if (a == "--seed-demo") {
      cl.seedDemo = true;
    } else if (a == "--delay-reply" && i + 1 < args.size()) {
      auto delay = parseReplyDelay(args[++i]);
      if (!delay) return "--delay-reply needs PATH-PREFIX=SECONDS (0 to 600), e.g. /media/=10\n";
      cl.config.replyDelays.push_back(*delay);
    } else if (a == "--hold-reply" && i + 1 < args.size()) {
      auto hold = parseReplyDelay(args[++i]);
      if (!hold) return "--hold-reply needs PATH-PREFIX=SECONDS (0 to 600), e.g. /service/api/=10\n";
      cl.config.replyHolds.push_back(*hold);
    } else if (a == "--help" || a == "-h") {
      return std::string(kUsage);
    } else if (a.starts_with("--") && i + 1 < args.size()) {
      // The name is checked only in the second loop; a repeated option keeps its last value.
      values[a] = args[++i];
    } else {
      // A known option given last without its value, such as a trailing --port, also ends here.
      return "unknown or incomplete option " + a + "\n" + kUsage;
    }
  }
  for (const auto& [name, value] : values) {
    if (name == "--data")
      cl.config.dataDir = value;
    else if (name == "--content")
      cl.config.contentDir = value;
    else if (name == "--host")
      cl.config.host = value;
    else if (name == "--port") {
      // Comparing p with the end refuses trailing text: 80x parses as 80 but stops before the x.
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), cl.config.port);
      if (ec != std::errc{} || p != value.data() + value.size() || cl.config.port < 0 ||
          cl.config.port > 65535)
        return "--port needs a number from 0 to 65535\n";
    } else if (name == "--tls-cert")
      cl.config.tlsCert = value;
    else if (name == "--tls-key")
      cl.config.tlsKey = value;
    else if (name == "--demo-email")
      cl.demo.email = value;
    else if (name == "--demo-password")
      cl.demo.password = value;
    else
      return "unknown option " + name + "\n" + kUsage;
  }
  if (cl.config.dataDir.empty()) return std::string("--data DIR is required\n") + kUsage;
  // True when exactly one of the two is given; both or neither pass.
  if (cl.config.tlsCert.empty() != cl.config.tlsKey.empty())
    return std::string("--tls-cert and --tls-key go together\n");
  if (cl.config.contentDir.empty()) cl.config.contentDir = defaultContentDir(executable);
  if (!std::filesystem::is_directory(cl.config.contentDir))
    return "no content folder " + cl.config.contentDir.string() +
           ": run ./dev setup (or tools/sample-content/make.sh DIR) and pass --content DIR\n";
  return cl;
}

}  // namespace rehearse::service
