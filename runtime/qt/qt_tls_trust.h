#pragma once
// The extra CA of a private service, trusted by everything in the app that opens a TLS
// connection: the HTTP client, the web views and the media players. Each still verifies the
// whole chain and the host name; the extra CA only joins the system's CAs. Nothing here turns
// verification off.
//
// The web engine verifies with Chromium's own store, which knows nothing of the extra CA: a
// certificate it refuses is checked again against the system's CAs and the extra ones, and
// accepted only when that check finds no error. GStreamer's HTTP source reads its CAs from a
// file: it is given one holding both.
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>
#include <string>

namespace rehearse {

class QtTlsTrust {
 public:
  // Adds the certificates of a PEM file. False, with the reason in `error`, when the file
  // cannot be read or holds no certificate.
  bool addCaFile(const std::filesystem::path& pemFile, std::string& error);
  bool hasExtraCas() const { return !extraCas_.isEmpty(); }
  // The system's CAs and the extra ones, for a request of the HTTP client.
  QSslConfiguration configuration() const;
  // Whether the chain (leaf first) verifies for the host against the system's CAs and the
  // extra ones: dates, chain and name.
  bool verifies(const QList<QSslCertificate>& chain, const QString& host) const;
  // Gives the media players' HTTP sources the CA file from now on. Only possible once the
  // media framework has started, so the players call it as they are made; more calls do nothing.
  void applyToMediaSources();

 private:
  QList<QSslCertificate> extraCas_;
  std::unique_ptr<QTemporaryFile> bundle_;
  bool mediaHooked_ = false;
};

}  // namespace rehearse
