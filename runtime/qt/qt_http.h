#pragma once
// Http over QNetworkAccessManager. Certificates are always verified, against the system's CAs
// and any extra CA file added through TlsTrust. A redirect is followed only when the request's own
// check lets it. Completions go through the pending queue so they reach the engine between frames.
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>

#include "core/tls_trust.h"
#include "platform/http.h"

namespace rehearse {

class PendingCallbacks;

class QtHttp : public Http, public TlsTrust {
 public:
  explicit QtHttp(PendingCallbacks& pending);

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
  bool addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) override;

 private:
  PendingCallbacks& pending_;
  QNetworkAccessManager manager_;
  QList<QSslCertificate> extraCas_;
};

}  // namespace rehearse
