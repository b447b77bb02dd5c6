#include "runtime/qt/qt_resources.h"

#include <QFile>
#include <QImage>
#include <QUrl>
#include <cstdint>
#include <span>

#include "audio/mp3_decoder.h"
#include "engine/log.h"
#include "runtime/qt/texture_image.h"

namespace rehearse {

TexturePtr QtResources::picture(const std::string& path) {
  if (auto known = pictures_.find(path)) return *known;
  TexturePtr texture;
  for (const char* extension : {".png", ".jpg"}) {
    // A path with an empty folder part ("/noInternet" before a language is chosen) names a
    // picture of the top folder, never a file at the file system's root.
    auto file = folders_.pictures / std::filesystem::path(path + extension).relative_path();
    QImage image(QString::fromStdString(file.string()));
    if (!image.isNull()) {
      texture = textureFromImage(image, path);
      break;
    }
  }
  if (!texture)
    log::error("missing picture " + path + " (looked in " + folders_.pictures.string() + ")");
  pictures_.put(path, texture);
  return texture;
}

// The engine logs a clip that is not there; only why a file that is there gives none is
// known here.
AudioClipPtr QtResources::audioClip(const std::string& path) {
  if (auto known = clips_.find(path)) return *known;
  const auto file = folders_.sounds / (path + ".mp3");
  AudioClipPtr clip;
  QFile in(QString::fromStdString(file.string()));
  if (in.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = in.readAll();
    std::string error;
    clip = decodeMp3Clip(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, path,
        &error);
    if (!clip) log::error(file.string() + ": " + error);
  }
  clips_.put(path, clip);
  return clip;
}

std::string QtResources::videoUrl(const std::string& path) {
  const auto file = folders_.videos / (path + ".mp4");
  if (!std::filesystem::is_regular_file(file)) {
    log::error("missing video " + path + " (looked in " + folders_.videos.string() + ")");
    return {};
  }
  return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString().toStdString();
}

}  // namespace rehearse
