#pragma once
// The origin of a URL (scheme, host, port), the one reading of a URL's authority the app has:
// it judges which page a web-view command came from and which base URLs may go without TLS.
//
// Commands can sign the user out, open pages and hand files to the share sheet, so they are
// taken only from pages of the app's own service: the view's current page must share scheme,
// host and port with ServiceBaseUrl or SiteBaseUrl.
#include <optional>
#include <string>
#include <string_view>

namespace rehearse {

struct ServiceConfig;

struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case, without user info
  int port = 0;        // the scheme's default port when none is written

  friend bool operator==(const Origin&, const Origin&) = default;
};

// Nothing for a text that is not an absolute URL with a host, or has a port that is not a
// number.
std::optional<Origin> originOf(std::string_view url);

bool isServicePage(std::string_view pageUrl, const ServiceConfig& config);

// "127.x.y.z" in the plain dotted form, or "[::1]".
bool isLoopbackHost(std::string_view host);
// Whether what a URL carries stays between the app and its peer: https, or plain http to this
// device itself (the development service). The service and site base URLs must be such URLs,
// and only such URLs carry the user's identity.
bool isPrivateTransport(std::string_view url);

// A form carries the user's e-mail and password or token, so a form post follows a redirect
// only within the origin it was sent to. Empty when the redirect may be followed, otherwise
// why not, naming origins only so that no query (nor a credential in it) reaches the log.
// GETs follow redirects by the platform client's own policy.
std::string formRedirectRefusal(std::string_view requestUrl, std::string_view target);

}  // namespace rehearse
