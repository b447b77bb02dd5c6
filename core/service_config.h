#pragma once
// Where the app finds its service: the three base URLs, the legacy user id and an optional
// extra CA file. Nothing here is compiled in except the development default, the development
// service on loopback. Later sources override earlier ones, setting by setting:
//
//   1. development default   ServiceBaseUrl  http://127.0.0.1:8787/service/
//                            SiteBaseUrl     http://127.0.0.1:8787/site/
//                            LegacyBaseUrl   http://127.0.0.1:8787/legacy/
//                            LegacyUserId    (empty)   ExtraCaFile (empty)
//   2. config file           the file named by --config=PATH, else by REHEARSE_CONFIG, else the
//                            caller's default path (the app passes "rehearse.conf" in its data
//                            folder); a missing default file is fine, a missing named one is a
//                            problem. Format: one "Name = value" per line, blanks around the
//                            name and value ignored, "#" starts a comment line, names as above.
//   3. environment           REHEARSE_SERVICE_BASE_URL, REHEARSE_SITE_BASE_URL,
//                            REHEARSE_LEGACY_BASE_URL, REHEARSE_LEGACY_USER_ID,
//                            REHEARSE_EXTRA_CA_FILE
//   4. command line          --service-base-url=URL, --site-base-url=URL, --legacy-base-url=URL,
//                            --legacy-user-id=ID, --extra-ca-file=PATH (also "--flag VALUE")
//
// Each base URL ends in "/" (added when missing) so that an endpoint path is appended directly.
// The service and site base URLs are https://, but for the development service on loopback:
// plain http:// is used only with a literal loopback address (127.0.0.0/8 or [::1]); the app
// refuses to start with any other (refusedBaseUrls). The legacy practice server speaks plain
// HTTP, so LegacyBaseUrl may be http:// or https:// on any host. TLS is always verified against the system's CAs;
// ExtraCaFile (PEM) adds one more trusted CA for a private service, it never turns
// verification off.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rehearse {

struct ServiceConfig {
  std::string ServiceBaseUrl = "http://127.0.0.1:8787/service/";
  std::string SiteBaseUrl = "http://127.0.0.1:8787/site/";
  std::string LegacyBaseUrl = "http://127.0.0.1:8787/legacy/";
  std::string LegacyUserId;
  std::string ExtraCaFile;
};

struct ConfigSources {
  std::optional<std::filesystem::path> defaultConfigFile;
  // Reads one environment variable; std::getenv when not set.
  std::function<std::optional<std::string>(const std::string& name)> environment;
  // Arguments after the program name. Arguments that are not ours are left alone, so the
  // runtime's own flags can share the command line.
  std::vector<std::string> arguments;
};

struct ConfigLoad {
  ServiceConfig config;
  // What could not be used, one readable line each ("rehearse.conf line 3: unknown setting
  // ServiceBaseURL"); the app logs them and goes on with the rest.
  std::vector<std::string> problems;
};

ConfigLoad loadServiceConfig(const ConfigSources& sources);

// One message for each base URL that the app must not talk to, naming its setting: one that is
// not https://, unless it is plain http:// to a literal loopback address. "localhost" is not
// one: it is a name that could resolve elsewhere, and the app takes any page address holding
// it for a blank placeholder. Empty when all three may be used.
std::vector<std::string> refusedBaseUrls(const ServiceConfig& config);

// Adds the "/" that every base URL ends in, unless it is there already.
std::string withTrailingSlash(std::string url);

}  // namespace rehearse
