// The origin of a URL: scheme, host and port, with the defaults filled in.
#include "core/url_origin.h"

#include <gtest/gtest.h>

namespace rehearse {
namespace {

// Comparing whole Origin values makes a wrong port fail even when the host is right.
TEST(UrlOrigin, ReadsSchemeHostAndPortWithDefaultsAndIgnoresTheRest) {
  struct Case {
    std::string url;
    std::optional<Origin> origin;
  };
  const std::vector<Case> cases{
      {"https://service.test/app/menu.php?x=1#top", Origin{"https", "service.test", 443}},
      {"HTTP://Service.TEST", Origin{"http", "service.test", 80}},
      {"http://127.0.0.1:8787/service/", Origin{"http", "127.0.0.1", 8787}},
      {"https://user:pw@service.test:444/", Origin{"https", "service.test", 444}},
      {"https://[::1]:8443/x", Origin{"https", "[::1]", 8443}},
      {"https://[::1]/x", Origin{"https", "[::1]", 443}},
      {"https://service.test?q=a:b", Origin{"https", "service.test", 443}},
      {"https://service.test:/", std::nullopt},
      {"https://service.test:80x/", std::nullopt},
      {"https:///path", std::nullopt},
      {"about:blank", std::nullopt},
      {"", std::nullopt},
      {"://host", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(originOf(c.url), c.origin) << c.url;
}

}  // namespace
}  // namespace rehearse
