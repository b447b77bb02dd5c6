/*
 * Builds the service configuration from three layers, each overwriting the one before: a config
 * file, then environment variables, then command-line arguments. One table drives all three, so
 * each row ties a setting's name, variable and flag to the field it fills. Mistakes are gathered
 * in load.problems and don't stop the load. The transport rules for base URLs are not applied
 * while loading; the caller gets them by passing the finished configuration to refusedBaseUrls.
 */
#include "core/service_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "core/url_origin.h"

namespace rehearse {
namespace {

struct Setting {
  std::string_view name;
  std::string_view environment;
  std::string_view flag;
  std::string ServiceConfig::*member;
  // Marks values that may not be empty, get a trailing slash and are checked by refusedBaseUrls.
  bool baseUrl;
};

// Raise the array size with each row added; more rows than it allows do not compile.
const std::array<Setting, 5> settings{{
    {"ServiceBaseUrl", "REHEARSE_SERVICE_BASE_URL", "--service-base-url", &ServiceConfig::ServiceBaseUrl, true},
    {"SiteBaseUrl", "REHEARSE_SITE_BASE_URL", "--site-base-url", &ServiceConfig::SiteBaseUrl, true},
    {"LegacyBaseUrl", "REHEARSE_LEGACY_BASE_URL", "--legacy-base-url", &ServiceConfig::LegacyBaseUrl, true},
    {"LegacyUserId", "REHEARSE_LEGACY_USER_ID", "--legacy-user-id", &ServiceConfig::LegacyUserId, false},
    {"ExtraCaFile", "REHEARSE_EXTRA_CA_FILE", "--extra-ca-file", &ServiceConfig::ExtraCaFile, false},
}};

constexpr std::string_view configFlag = "--config";
constexpr const char* configEnvironment = "REHEARSE_CONFIG";

// Blank text gives an empty view. The result points into the given text and must not outlive it.
// Stripping \r lets files with Windows line ends read the same.
std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

const Setting* settingNamed(std::string_view name) {
  for (auto& setting : settings)
    if (setting.name == name) return &setting;
  return nullptr;
}

void assign(ConfigLoad& load, const Setting& setting, std::string value) {
  // An empty value can't blank a base URL: the one from a weaker layer stays. Settings that are
  // not base URLs may be emptied this way.
  if (setting.baseUrl && value.empty()) {
    load.problems.push_back(std::string(setting.name) + " is empty; kept " + load.config.*setting.member);
    return;
  }
  load.config.*setting.member = setting.baseUrl ? withTrailingSlash(std::move(value)) : std::move(value);
}

// A file the user named must be readable, while a missing default file passes silently. A bad line
// is recorded and skipped, and the lines after it still count; a setting given twice keeps its
// last acceptable value.
void readConfigFile(const std::filesystem::path& file, bool named, ConfigLoad& load) {
  std::ifstream in(file);
  if (!in) {
    if (named) load.problems.push_back("cannot read config file " + file.string());
    return;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    auto text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    auto where = file.filename().string() + " line " + std::to_string(number) + ": ";
    // Only the first equals sign splits the line, so "LegacyUserId = a=b" gives the value "a=b".
    auto equals = text.find('=');
    if (equals == std::string_view::npos) {
      load.problems.push_back(where + "expected \"Name = value\"");
      continue;
    }
    auto name = trimmed(text.substr(0, equals));
    auto* setting = settingNamed(name);
    if (!setting) {
      load.problems.push_back(where + "unknown setting " + std::string(name));
      continue;
    }
    assign(load, *setting, std::string(trimmed(text.substr(equals + 1))));
  }
}

// The value of "--flag=value" or "--flag value" at position i, advancing i past it.
std::optional<std::string> flagValue(const std::vector<std::string>& arguments, std::size_t& i,
                                     std::string_view flag, ConfigLoad& load) {
  std::string_view argument = arguments[i];
  if (argument.substr(0, flag.size()) != flag) return std::nullopt;
  auto rest = argument.substr(flag.size());
  // For the flag --config, "--config=a" gives "a", and "--config" followed by "b" gives "b" with i
  // left on "b", so the caller's loop steps past it. "--config-x" gives nothing.
  if (rest.empty()) {
    if (i + 1 < arguments.size()) return arguments[++i];
    load.problems.push_back(std::string(flag) + " needs a value");
    return std::nullopt;
  }
  if (rest.front() != '=') return std::nullopt;  // a longer flag that merely starts alike
  return std::string(rest.substr(1));
}

std::optional<std::filesystem::path> namedConfigFile(const ConfigSources& sources, ConfigLoad& load) {
  // The first --config that yields a value wins, and it beats the environment variable, where
  // empty text counts as unset.
  for (std::size_t i = 0; i < sources.arguments.size(); ++i)
    if (auto value = flagValue(sources.arguments, i, configFlag, load)) return *value;
  if (auto value = sources.environment(configEnvironment); value && !value->empty()) return *value;
  return std::nullopt;
}

// The legacy practice server speaks plain HTTP only, so its base URL may be http:// anywhere.
std::optional<std::string> refusal(std::string_view name, const std::string& url, bool plainHttpAnywhere) {
  auto origin = originOf(url);
  // A URL without a readable origin has an empty scheme here, so a refusal skips the http branch
  // and shows the expected form instead.
  std::string scheme = origin ? origin->scheme : "";
  if (isPrivateTransport(url) || (scheme == "http" && plainHttpAnywhere)) return std::nullopt;
  std::string refused = std::string(name) + " \"" + url + "\" is refused: ";
  if (scheme == "http")
    return refused + "plain http is allowed only for 127.0.0.1 and ::1; use https://";
  if (plainHttpAnywhere) return refused + "a base URL is http://host/... or https://host/...";
  return refused + "a base URL is https://host/... (plain http only for 127.0.0.1 and ::1)";
}

}  // namespace

// An empty result means that every base URL passed. The legacy setting is recognised by its member
// pointer, so changing its name in the table does not change the rule it gets.
std::vector<std::string> refusedBaseUrls(const ServiceConfig& config) {
  std::vector<std::string> messages;
  for (auto& setting : settings)
    if (setting.baseUrl)
      if (auto message = refusal(setting.name, config.*setting.member,
                                 setting.member == &ServiceConfig::LegacyBaseUrl))
        messages.push_back(*message);
  return messages;
}

std::string withTrailingSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

ConfigLoad loadServiceConfig(const ConfigSources& given) {
  // Copied because given is const and the environment reader may have to be filled in.
  ConfigSources sources = given;
  if (!sources.environment) {
    sources.environment = [](const std::string& name) -> std::optional<std::string> {
      const char* value = std::getenv(name.c_str());
      // Keeps an unset variable apart from one set to empty text: the first is skipped, the second
      // reaches assign.
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
  }
  ConfigLoad load;
  // A named file replaces the default one; the two are never both read.
  if (auto named = namedConfigFile(sources, load)) readConfigFile(*named, true, load);
  else if (sources.defaultConfigFile) readConfigFile(*sources.defaultConfigFile, false, load);

  for (auto& setting : settings)
    if (auto value = sources.environment(std::string(setting.environment)))
      assign(load, setting, *value);

  for (std::size_t i = 0; i < sources.arguments.size(); ++i)
    for (auto& setting : settings)
      if (auto value = flagValue(sources.arguments, i, setting.flag, load)) {
        // flagValue may have moved i onto the value it took, so the inner loop must stop here;
        // another flag would otherwise be matched against that value. When a flag is repeated, the
        // last one wins.
        assign(load, setting, *value);
        break;
      }
  return load;
}

}  // namespace rehearse
