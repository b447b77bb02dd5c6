#pragma once
// Http over QNetworkAccessManager. Certificates are always verified, against the system's CAs
// and any extra CA file added through TlsTrust. A redirect is followed only when the request's own
// check lets it. Completions go through the pending queue so they reach the engine between frames.
#include <QNetworkAccessManager>

#include "core/tls_trust.h"
#include "platform/http.h"

namespace rehearse {

class PendingCallbacks;
class QtTlsTrust;

class QtHttp : public Http, public TlsTrust {
 public:
  // The extra CA added here is trusted by the web views and the media players too (QtTlsTrust).
  QtHttp(PendingCallbacks& pending, QtTlsTrust& trust);

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
  bool addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) override;

 private:
  PendingCallbacks& pending_;
  QtTlsTrust& trust_;
  QNetworkAccessManager manager_;
};

}  // namespace rehearse
