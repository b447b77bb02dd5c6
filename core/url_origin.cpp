/*
 * Reduces a URL to scheme, host and port and answers its callers by comparing those parts rather
 * than text prefixes. originOf does the parsing; the page, transport and redirect checks go
 * through it, and each of them says no to a URL it cannot read. The loopback test looks at the
 * spelling of the host alone and resolves no names.
 */
#include "core/url_origin.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "core/service_config.h"

namespace rehearse {
namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// One part of a dotted IPv4 address, written plainly: one to three digits, no leading zero.
std::optional<int> octet(std::string_view digits) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value <= 255 ? std::optional(value) : std::nullopt;
}

// Only the plain dotted form: "127.1", "0177.0.0.1" and other spellings that some resolvers
// read as loopback are refused rather than guessed at.
bool isIpv4Loopback(std::string_view host) {
  // Split by hand: clang 14, which builds the sanitized tree, cannot compile libstdc++ 12's views.
  std::vector<std::optional<int>> parts;
  // An empty part fails in octet: "127..0.1" gives four parts, the second without a value, and
  // "127.0.0.1." gives five, so both are refused.
  for (std::size_t from = 0;;) {
    auto dot = host.find('.', from);
    parts.push_back(octet(host.substr(from, dot == std::string_view::npos ? dot : dot - from)));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  auto written = [](const std::optional<int>& part) { return part.has_value(); };
  return parts.size() == 4 && parts[0] == 127 && std::all_of(parts.begin(), parts.end(), written);
}

int defaultPort(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return 0;
}

}  // namespace

std::optional<Origin> originOf(std::string_view url) {
  auto separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  Origin origin;
  origin.scheme = lowerCase(url.substr(0, separator));
  std::string_view authority = url.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // A colon after the closing bracket of an IPv6 literal, or anywhere in a name, starts the port.
  auto bracket = authority.rfind(']');
  auto colon = authority.rfind(':');
  std::string_view host = authority;
  origin.port = defaultPort(origin.scheme);
  // In "[::1]:8080" the last colon follows the bracket and starts the port; in "[::1]" it lies
  // inside the brackets and belongs to the host.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), origin.port);
    // from_chars stops quietly at the first character that is no digit, so "80x" is caught only by
    // comparing `end`; a port too large for an int sets `error`.
    if (port.empty() || error != std::errc() || end != port.data() + port.size()) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  origin.host = lowerCase(host);
  return origin;
}

bool isLoopbackHost(std::string_view host) { return host == "[::1]" || isIpv4Loopback(host); }

bool isPrivateTransport(std::string_view url) {
  auto origin = originOf(url);
  return origin && (origin->scheme == "https" || (origin->scheme == "http" && isLoopbackHost(origin->host)));
}

bool isServicePage(std::string_view pageUrl, const ServiceConfig& config) {
  auto page = originOf(pageUrl);
  // Needed before the comparison: two empty optionals are equal, so an unreadable page would match
  // an unreadable base URL.
  if (!page) return false;
  return page == originOf(config.ServiceBaseUrl) || page == originOf(config.SiteBaseUrl);
}

namespace {
std::string originText(std::string_view url) {
  auto origin = originOf(url);
  if (!origin) return "an address without an origin";
  return origin->scheme + "://" + origin->host + ":" + std::to_string(origin->port);
}
}  // namespace

std::string formRedirectRefusal(std::string_view requestUrl, std::string_view target) {
  auto from = originOf(requestUrl);
  // `from` is tested first for the same reason. A change from http to https on one host is refused
  // too, as the scheme differs.
  if (from && from == originOf(target)) return {};
  return "Redirect refused: a form sent to " + originText(requestUrl) + " is not sent on to " + originText(target);
}

}  // namespace rehearse
