#include "runtime/qt/qt_http.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "engine/log.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_tls_trust.h"

namespace rehearse {

QtHttp::QtHttp(PendingCallbacks& pending, QtTlsTrust& trust) : pending_(pending), trust_(trust) {}

namespace {

// What one transfer keeps while it runs: why it was stopped, and the file its body goes to.
struct Transfer {
  bool tooLarge = false;
  bool writeFailed = false;
  std::string redirectRefused;
  std::filesystem::path bodyFile;
  std::unique_ptr<QFile> file;

  bool write(const QByteArray& bytes) {
    writeFailed = writeFailed || file->write(bytes) != bytes.size();
    return !writeFailed;
  }
};

// The request's body as the network reads it, in pieces, from the bytes the request was
// handed with: a recording's upload is never copied whole on the UI thread.
class BodyDevice final : public QIODevice {
 public:
  explicit BodyDevice(Bytes body) : body_(std::move(body)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return false; }
  qint64 size() const override { return qint64(body_.size()); }

 protected:
  qint64 readData(char* data, qint64 most) override {
    const qint64 n = std::min(most, size() - pos());
    if (n <= 0) return n < 0 ? -1 : 0;
    std::memcpy(data, body_.data() + pos(), std::size_t(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Bytes body_;
};

// With the file system's reason, so that a full disk reads as one in the log.
HttpResponse cannotWrite(const std::filesystem::path& file, const QFile& handle) {
  HttpResponse response;
  response.errorText = "Cannot write " + file.string() + ": " + handle.errorString().toStdString();
  return response;
}

}  // namespace

void QtHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
  auto transfer = std::make_shared<Transfer>();
  if (!request.bodyFile.empty()) {
    transfer->bodyFile = request.bodyFile;
    transfer->file = std::make_unique<QFile>(QString::fromStdString(request.bodyFile.string()));
    if (!transfer->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      pending_.post([done, response = cannotWrite(request.bodyFile, *transfer->file)]() mutable { done(std::move(response)); });
      return;
    }
  }
  QNetworkRequest qrequest(QUrl(QString::fromStdString(request.url)));
  if (trust_.hasExtraCas()) qrequest.setSslConfiguration(trust_.configuration());
  if (!request.contentType.empty())
    qrequest.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
  // Without a check of its own a request keeps the client's policy (no https to http, no other
  // schemes).
  const bool checked = bool(request.redirectCheck);
  if (checked) qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = nullptr;
  if (request.method == "GET") {
    reply = manager_.get(qrequest);
  } else {
    // Owned by the reply, so it lasts as long as the network may read it.
    auto* body = new BodyDevice(std::move(request.body));
    qrequest.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    if (request.method == "POST") reply = manager_.post(qrequest, body);
    else reply = manager_.sendCustomRequest(qrequest, QByteArray::fromStdString(request.method), body);
    body->setParent(reply);
  }

  // Stopped as soon as the declared or the received length passes the limit, so no more than
  // the limit and one network read is ever held.
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, transfer, limit = qint64(request.maxReplyBytes)](qint64 received, qint64 total) {
                     if (transfer->tooLarge || (received <= limit && total <= limit)) return;
                     transfer->tooLarge = true;
                     reply->abort();
                   });
  if (checked)
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, transfer, check = request.redirectCheck](const QUrl& to) {
      transfer->redirectRefused = check(to.toString(QUrl::FullyEncoded).toStdString());
      if (transfer->redirectRefused.empty()) {
        emit reply->redirectAllowed();
        return;
      }
      log::info(transfer->redirectRefused);
      reply->abort();
    });
  if (transfer->file)
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer] {
      if (!transfer->tooLarge && !transfer->write(reply->readAll())) reply->abort();
    });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, transfer, done = std::move(done)] {
    HttpResponse response;
    response.tooLarge = transfer->tooLarge;
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.replied = status.isValid();
    response.status = status.toInt();
    if (!response.tooLarge) {
      QByteArray bytes = reply->readAll();
      if (transfer->file) transfer->write(bytes);
      else response.body.assign(bytes.begin(), bytes.end());
      if (reply->error() != QNetworkReply::NoError) response.errorText = reply->errorString().toStdString();
    }
    if (transfer->file) {
      transfer->file->close();
      if (transfer->file->error() != QFileDevice::NoError) transfer->writeFailed = true;
      if (transfer->writeFailed) response = cannotWrite(transfer->bodyFile, *transfer->file);
    }
    if (!transfer->redirectRefused.empty()) {
      // Whatever the redirect's own reply said, nothing came from the address asked.
      response = HttpResponse{};
      response.errorText = transfer->redirectRefused;
    }
    reply->deleteLater();
    pending_.post([done, response = std::move(response)]() mutable { done(std::move(response)); });
  });
}

bool QtHttp::addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) {
  if (!trust_.addCaFile(pemFile, error)) return false;
  // A connection opened before the CA was known would otherwise be reused with its old
  // verdict.
  manager_.clearConnectionCache();
  return true;
}

}  // namespace rehearse
