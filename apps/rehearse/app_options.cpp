/*
 * Picks the app's own flags out of the arguments in one pass and steps over those it does not
 * know, leaving them for other readers. A value comes from after the = or from the next argument.
 * The first error ends the pass.
 */
#include "apps/rehearse/app_options.h"

#include <charconv>

namespace rehearse {

AppOptions parseAppOptions(const std::vector<std::string>& arguments) {
  AppOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string arg = arguments[i];
    std::optional<std::string> inlineValue;
    // Splits at the first = only, so --data=a=b gives --data the value a=b.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      // Advancing the loop's own index keeps the value from being read as a flag.
      if (i + 1 < arguments.size()) return arguments[++i];
      options.error = arg + " needs a value";
      return std::nullopt;
    };
    if (arg == "--help" || arg == "-h") options.help = true;
    else if (arg == "--data") options.dataFolder = value();
    else if (arg == "--scene") {
      if (auto v = value()) options.scene = *v;
    } else if (arg == "--screenshot") options.screenshot = value();
    else if (arg == "--script") options.script = value();
    else if (arg == "--after") {
      if (auto v = value()) {
        auto end = v->data() + v->size();
        auto [ptr, ec] = std::from_chars(v->data(), end, options.screenshotAfter);
        if (ec != std::errc() || ptr != end || options.screenshotAfter < 0)
          options.error = "--after needs a number of seconds, not " + *v;
      }
    }
    if (!options.error.empty()) break;
  }
  return options;
}

}  // namespace rehearse
