#pragma once

#include <string>

namespace httplib {
struct Request;
}

namespace rehearse::service {

// The absolute addresses a reply or page hands to the app. They follow the address the
// client used (its Host header), so links work over HTTP and HTTPS and from any port.
struct BaseUrls {
  std::string scheme;  // "http" or "https"
  std::string host;    // host[:port], as the client reached us
  std::string origin() const { return scheme + "://" + host; }
  std::string service() const { return origin() + "/service/"; }
  std::string site() const { return origin() + "/site/"; }
  std::string legacy() const { return origin() + "/legacy/"; }
  std::string media() const { return origin() + "/media/"; }
  bool secure() const { return scheme == "https"; }
};

// A Host header that is not a plain host name or address with an optional port is replaced
// by the configured one: it ends up inside pages and JSON.
BaseUrls baseUrlsFor(const httplib::Request& req, bool tls, const std::string& configuredHost,
                     int port);

}  // namespace rehearse::service
