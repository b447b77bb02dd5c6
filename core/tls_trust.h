#pragma once
// The one TLS setting the app has: an extra CA that a private service's certificate is
// checked against, beside the system's CAs. An Http that speaks TLS implements this too; the
// service client hands it the ExtraCaFile setting once, when the client is made. There is no
// way to turn verification off.
#include <filesystem>
#include <string>

namespace rehearse {

class TlsTrust {
 public:
  virtual ~TlsTrust() = default;
  // Adds the certificates of a PEM file to the trusted CAs. False, with the reason in
  // `error`, when the file cannot be read or holds no certificate.
  virtual bool addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) = 0;
};

}  // namespace rehearse
