#include "runtime/qt/qt_tls_trust.h"

#include <glib-object.h>

#include <QDir>
#include <QFile>
#include <QSslError>
#include <cstring>

#include "engine/log.h"

namespace rehearse {
namespace {

// The CA file every GStreamer HTTP source made from now on reads; set on the UI thread before
// any source that needs it is made, read on GStreamer's threads.
std::string mediaCaFile;

// Runs for every element added to any GStreamer bin: a pipeline adds its HTTP source before it
// starts it, so the source connects with the CA file already set.
gboolean onElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[1])) return TRUE;
  GObject* element = static_cast<GObject*>(g_value_get_object(&values[1]));
  if (!element || std::strcmp(G_OBJECT_TYPE_NAME(element), "GstSoupHTTPSrc") != 0) return TRUE;
  GObjectClass* type = G_OBJECT_GET_CLASS(element);
  if (g_object_class_find_property(type, "ssl-ca-file") && g_object_class_find_property(type, "ssl-use-system-ca-file"))
    g_object_set(element, "ssl-ca-file", mediaCaFile.c_str(), "ssl-use-system-ca-file", FALSE, nullptr);
  return TRUE;  // stay hooked
}

}  // namespace

bool QtTlsTrust::addCaFile(const std::filesystem::path& pemFile, std::string& error) {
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
  // QSslCertificate::verify checks against the default configuration's CAs.
  QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
  defaults.addCaCertificates(certificates);
  QSslConfiguration::setDefaultConfiguration(defaults);

  auto bundle = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/rehearse-cas-XXXXXX.pem");
  if (!bundle->open()) {
    error = "cannot write the CA file for the media players: " + bundle->errorString().toStdString();
    return false;
  }
  for (const auto& ca : QSslConfiguration::systemCaCertificates() + extraCas_) bundle->write(ca.toPem());
  bundle->flush();
  bundle_ = std::move(bundle);
  mediaCaFile = bundle_->fileName().toStdString();
  applyToMediaSources();
  return true;
}

QSslConfiguration QtTlsTrust::configuration() const {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.addCaCertificates(extraCas_);
  return tls;
}

bool QtTlsTrust::verifies(const QList<QSslCertificate>& chain, const QString& host) const {
  if (chain.isEmpty()) return false;
  // The root is looked up among the trusted CAs; a chain that carries it is checked without it.
  QList<QSslCertificate> toCheck = chain;
  if (toCheck.size() > 1 && toCheck.last().isSelfSigned()) toCheck.removeLast();
  return QSslCertificate::verify(toCheck, host).isEmpty();
}

void QtTlsTrust::applyToMediaSources() {
  if (mediaHooked_ || mediaCaFile.empty()) return;
  GType bin = g_type_from_name("GstBin");
  if (bin == 0) return;  // GStreamer has not started yet
  // The class must be held for its signals to be looked up; GStreamer keeps it anyway.
  gpointer binClass = g_type_class_ref(bin);
  guint signal = g_signal_lookup("element-added", bin);
  if (signal != 0) {
    g_signal_add_emission_hook(signal, 0, onElementAdded, nullptr, nullptr);
    mediaHooked_ = true;
  } else {
    log::error("The media players cannot be given the extra CA: GStreamer has no element-added signal");
  }
  g_type_class_unref(binClass);
}

}  // namespace rehearse
