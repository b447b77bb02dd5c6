/*
 * Builds the base addresses for a reply from the request's Host header, or from the configured
 * host and port.
 */
#include "service/base_urls.h"

#include <httplib.h>

#include <regex>

namespace rehearse::service {

BaseUrls baseUrlsFor(const httplib::Request& req, bool tls, const std::string& configuredHost,
                     int port) {
  static const std::regex plainHost(
      R"(^([A-Za-z0-9.-]{1,253}|\[[0-9A-Fa-f:.]{2,45}\])(:[0-9]{1,5})?$)");
  std::string host = req.get_header_value("Host");
  // A missing header reads as empty, fails the match and takes the configured host too.
  if (!std::regex_match(host, plainHost)) host = configuredHost + ":" + std::to_string(port);
  return BaseUrls{tls ? "https" : "http", host};
}

}  // namespace rehearse::service
