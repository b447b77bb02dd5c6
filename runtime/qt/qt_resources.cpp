#include "runtime/qt/qt_resources.h"

#include <QImage>

#include "engine/log.h"
#include "runtime/qt/texture_image.h"

namespace rehearse {

TexturePtr QtResources::picture(const std::string& path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  TexturePtr texture;
  for (const char* extension : {".png", ".jpg"}) {
    auto file = folder_ / (path + extension);
    QImage image(QString::fromStdString(file.string()));
    if (!image.isNull()) {
      texture = textureFromImage(image, path);
      break;
    }
  }
  if (!texture) log::error("missing picture " + path + " (looked in " + folder_.string() + ")");
  cache_[path] = texture;
  return texture;
}

}  // namespace rehearse
