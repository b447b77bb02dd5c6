#include "runtime/qt/qt_http.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "runtime/qt/pending_callbacks.h"

namespace rehearse {

QtHttp::QtHttp(PendingCallbacks& pending) : pending_(pending) {}

void QtHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
  QNetworkRequest qrequest(QUrl(QString::fromStdString(request.url)));
  if (!extraCas_.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extraCas_);
    qrequest.setSslConfiguration(tls);
  }
  if (!request.contentType.empty())
    qrequest.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
  QByteArray body(reinterpret_cast<const char*>(request.body.data()), qsizetype(request.body.size()));
  QNetworkReply* reply = nullptr;
  if (request.method == "GET") reply = manager_.get(qrequest);
  else if (request.method == "POST") reply = manager_.post(qrequest, body);
  else reply = manager_.sendCustomRequest(qrequest, QByteArray::fromStdString(request.method), body);

  // Stopped as soon as the declared or the received length passes the limit, so no more than
  // the limit and one network read is ever held.
  auto tooLarge = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, tooLarge, limit = qint64(request.maxReplyBytes)](qint64 received, qint64 total) {
                     if (*tooLarge || (received <= limit && total <= limit)) return;
                     *tooLarge = true;
                     reply->abort();
                   });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, tooLarge, done = std::move(done)] {
    HttpResponse response;
    response.tooLarge = *tooLarge;
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.replied = status.isValid();
    response.status = status.toInt();
    if (!response.tooLarge) {
      QByteArray bytes = reply->readAll();
      response.body.assign(bytes.begin(), bytes.end());
      if (reply->error() != QNetworkReply::NoError) response.errorText = reply->errorString().toStdString();
    }
    reply->deleteLater();
    pending_.post([done, response = std::move(response)]() mutable { done(std::move(response)); });
  });
}

bool QtHttp::addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) {
  QFile file(QString::fromStdString(pemFile.string()));
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read " + pemFile.string() + ": " + file.errorString().toStdString();
    return false;
  }
  auto certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (certificates.isEmpty()) {
    error = pemFile.string() + " holds no PEM certificate";
    return false;
  }
  extraCas_.append(certificates);
  // A connection opened before the CA was known would otherwise be reused with its old
  // verdict.
  manager_.clearConnectionCache();
  return true;
}

}  // namespace rehearse
