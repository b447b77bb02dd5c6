/*
 * Checks how settings are gathered from a config file, environment variables and command-line
 * flags, and which base URLs are then refused. The tests build their inputs with sources(), so
 * they supply their own environment and arguments. loadServiceConfig returns a config together
 * with a list of problems: a bad entry adds a problem and the load carries on with what it has.
 * refusedBaseUrls is a separate step on a filled config, where an empty result means acceptance.
 */
#include "core/service_config.h"

#include <gtest/gtest.h>

#include <map>

#include "test_support.h"

namespace rehearse {
namespace {

using Environment = std::map<std::string, std::string>;

ConfigSources sources(Environment environment, std::vector<std::string> arguments = {},
                      std::optional<std::filesystem::path> defaultFile = std::nullopt) {
  ConfigSources s;
  s.defaultConfigFile = std::move(defaultFile);
  // The map is captured by copy because the lookup outlives this function's parameter. An absent
  // name gives nullopt, which stays distinct from a variable set to empty text.
  s.environment = [environment](const std::string& name) -> std::optional<std::string> {
    auto it = environment.find(name);
    return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  s.arguments = std::move(arguments);
  return s;
}

TEST(ServiceConfig, DevelopmentServiceOnLoopbackByDefault) {
  auto load = loadServiceConfig(sources({}));
  EXPECT_TRUE(load.problems.empty());
  EXPECT_EQ(load.config.ServiceBaseUrl, "http://127.0.0.1:8787/service/");
  EXPECT_EQ(load.config.SiteBaseUrl, "http://127.0.0.1:8787/site/");
  EXPECT_EQ(load.config.LegacyBaseUrl, "http://127.0.0.1:8787/legacy/");
  EXPECT_EQ(load.config.LegacyUserId, "");
  EXPECT_EQ(load.config.ExtraCaFile, "");
}

TEST(ServiceConfig, FileThenEnvironmentThenCommandLine) {
  test::TempFolder folder;
  test::writeFile(folder / "rehearse.conf",
                  "# the staging service\n"
                  "ServiceBaseUrl = https://file.example/service\n"
                  "  SiteBaseUrl=https://file.example/site/  \n"
                  "\n"
                  "LegacyBaseUrl = http://file.example/legacy\n"
                  "LegacyUserId = 0123456789abc\n"
                  "ExtraCaFile = /etc/rehearse/ca.pem\n");
  Environment environment{{"REHEARSE_SITE_BASE_URL", "https://env.example/site"},
                          {"REHEARSE_LEGACY_BASE_URL", "http://env.example/legacy/"}};
  // Flags come in both forms, --name=value and --name value. The -platform pair is no setting of
  // this loader and must pass without a problem.
  std::vector<std::string> arguments{"--legacy-base-url=http://flag.example/old", "-platform", "offscreen",
                                     "--extra-ca-file", "/tmp/ca.pem"};
  auto load = loadServiceConfig(sources(environment, arguments, folder / "rehearse.conf"));
  // The streamed front() is evaluated only when the expectation fails, which means the list has an
  // element to show.
  EXPECT_TRUE(load.problems.empty()) << load.problems.front();
  EXPECT_EQ(load.config.ServiceBaseUrl, "https://file.example/service/");
  EXPECT_EQ(load.config.SiteBaseUrl, "https://env.example/site/");
  EXPECT_EQ(load.config.LegacyBaseUrl, "http://flag.example/old/");
  EXPECT_EQ(load.config.LegacyUserId, "0123456789abc");
  EXPECT_EQ(load.config.ExtraCaFile, "/tmp/ca.pem");
}

TEST(ServiceConfig, NamedConfigFileWinsOverTheDefaultOne) {
  test::TempFolder folder;
  test::writeFile(folder / "default.conf", "ServiceBaseUrl = https://default.example/\n");
  test::writeFile(folder / "named.conf", "ServiceBaseUrl = https://named.example/\n");
  auto byEnvironment = loadServiceConfig(
      sources({{"REHEARSE_CONFIG", (folder / "named.conf").string()}}, {}, folder / "default.conf"));
  EXPECT_EQ(byEnvironment.config.ServiceBaseUrl, "https://named.example/");
  // The flag outranks REHEARSE_CONFIG. The missing /nowhere.conf must not be tried at all, or it
  // would appear in the problem list checked below.
  auto byFlag = loadServiceConfig(sources({{"REHEARSE_CONFIG", "/nowhere.conf"}},
                                          {"--config=" + (folder / "named.conf").string()},
                                          folder / "default.conf"));
  EXPECT_EQ(byFlag.config.ServiceBaseUrl, "https://named.example/");
  EXPECT_TRUE(byFlag.problems.empty());
}

TEST(ServiceConfig, ProblemsAreReportedAndTheRestIsUsed) {
  test::TempFolder folder;
  // Setting names are case-sensitive: ServiceBaseURL does not set ServiceBaseUrl, so the default
  // stays.
  test::writeFile(folder / "rehearse.conf",
                  "ServiceBaseURL = https://typo.example/\n"
                  "just words\n"
                  "SiteBaseUrl =\n"
                  "LegacyUserId = abc\n");
  // The flag is the last argument, so no value follows it; the file's abc must survive the failed
  // override.
  auto load = loadServiceConfig(sources({}, {"--legacy-user-id"}, folder / "rehearse.conf"));
  EXPECT_EQ(load.config.ServiceBaseUrl, "http://127.0.0.1:8787/service/");
  EXPECT_EQ(load.config.SiteBaseUrl, "http://127.0.0.1:8787/site/");
  EXPECT_EQ(load.config.LegacyUserId, "abc");
  // Stops on any other count, since the indexes below could run past the end. The order is checked
  // too: malformed file lines first, then the empty value, then the command line.
  ASSERT_EQ(load.problems.size(), 4u);
  EXPECT_EQ(load.problems[0], "rehearse.conf line 1: unknown setting ServiceBaseURL");
  EXPECT_EQ(load.problems[1], "rehearse.conf line 2: expected \"Name = value\"");
  EXPECT_EQ(load.problems[2], "SiteBaseUrl is empty; kept http://127.0.0.1:8787/site/");
  EXPECT_EQ(load.problems[3], "--legacy-user-id needs a value");
}

// The default path is merely a place to look, so its absence is silent. A path given with --config
// is a request, and failing to read it is reported.
TEST(ServiceConfig, MissingFileIsAProblemOnlyWhenNamed) {
  EXPECT_TRUE(loadServiceConfig(sources({}, {}, "/nonexistent/rehearse.conf")).problems.empty());
  auto named = loadServiceConfig(sources({}, {"--config", "/nonexistent/other.conf"}));
  ASSERT_EQ(named.problems.size(), 1u);
  EXPECT_EQ(named.problems[0], "cannot read config file /nonexistent/other.conf");
}

// The development service runs on loopback without TLS; nothing else may.
TEST(ServiceConfig, PlainHttpIsAllowedOnlyForLiteralLoopbackAddresses) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases{
      {"http://127.0.0.1:8787/service/", true},
      {"http://127.9.9.9/", true},
      {"http://[::1]/", true},
      {"http://[::1]:8787/site/", true},
      {"HTTP://127.0.0.1/", true},
      {"http://user@127.0.0.1/", true},
      {"https://example.org/service/", true},
      {"HTTPS://Example.ORG/", true},
      {"https://localhost:8443/", true},
      {"http://localhost:8787/service/", false},
      {"http://example.org/service/", false},
      {"HTTP://example.org/", false},
      {"http://127.0.0.1.example.org/", false},
      {"http://127.0.0.1@example.org/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.256/", false},
      {"http://127.1/", false},
      {"http://0177.0.0.1/", false},
      {"http://[::2]/", false},
      {"ftp://example.org/", false},
      {"example.org/service/", false},
  };
  for (const Case& c : cases) {
    // A fresh config leaves the other base URLs at their accepted defaults, so a refusal can come
    // from SiteBaseUrl alone.
    ServiceConfig config;
    config.SiteBaseUrl = c.url;
    auto refused = refusedBaseUrls(config);
    EXPECT_EQ(refused.empty(), c.allowed) << c.url;
    if (refused.empty()) continue;
    // The comparison stops before the reason, which differs between plain http and other schemes
    // such as ftp.
    EXPECT_TRUE(refused[0].starts_with("SiteBaseUrl \"" + c.url + "\" is refused: ")) << refused[0];
  }
}

TEST(ServiceConfig, EachRefusedBaseUrlIsNamedWithItsSetting) {
  EXPECT_TRUE(refusedBaseUrls(ServiceConfig{}).empty()) << "the development default";
  ServiceConfig config;
  config.ServiceBaseUrl = "http://example.org/service/";
  config.LegacyBaseUrl = "ftp://legacy.example/";
  // Set after LegacyBaseUrl yet expected before it: refusals come in the order service, site,
  // legacy, whatever the order of assignment.
  config.SiteBaseUrl = "http://localhost/site/";
  const std::string rule = "plain http is allowed only for 127.0.0.1 and ::1; use https://";
  const std::vector<std::string> expected{
      "ServiceBaseUrl \"http://example.org/service/\" is refused: " + rule,
      "SiteBaseUrl \"http://localhost/site/\" is refused: " + rule,
      "LegacyBaseUrl \"ftp://legacy.example/\" is refused: a base URL is http://host/... or "
      "https://host/..."};
  EXPECT_EQ(refusedBaseUrls(config), expected);
}

// The legacy practice server speaks plain HTTP only; refusing it would cut the practice off.
TEST(ServiceConfig, TheLegacyServerMayBePlainHttpAnywhere) {
  for (const char* url : {"http://legacy.example/practice/", "https://legacy.example/"}) {
    ServiceConfig config;
    config.LegacyBaseUrl = url;
    EXPECT_TRUE(refusedBaseUrls(config).empty()) << url;
  }
}

TEST(ServiceConfig, TrailingSlashAddedOnlyWhenMissing) {
  EXPECT_EQ(withTrailingSlash("https://s/a"), "https://s/a/");
  EXPECT_EQ(withTrailingSlash("https://s/a/"), "https://s/a/");
}

}  // namespace
}  // namespace rehearse
