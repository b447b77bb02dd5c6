#pragma once
// Paints one UI frame with QPainter: pictures (tinted, fitted, or a placeholder when
// missing), texts in the CJK-capable sans face, inputs, sliders and the keyboard's focus ring. Decoded pictures are
// kept per texture for as long as the texture lives.
#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <tuple>

#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/rules/ui_frame.h"

namespace rehearse {

class CanvasPainter {
 public:
  void paint(QPainter& painter, const UiFrame& frame, const CanvasGeometry& geometry);
  static QFont font(float pixelSize, bool bold);

 private:
  void paintItem(QPainter& painter, const UiDrawItem& item, const CanvasGeometry& geometry);
  void paintPicture(QPainter& painter, const UiDrawItem& item, QRectF target);
  void paintPlaceholder(QPainter& painter, const UiDrawItem& item, QRectF target);
  void paintSlider(QPainter& painter, const UiDrawItem& item, QRectF target);
  void paintFocusRing(QPainter& painter, const UiDrawItem& item, QRectF target);
  const QImage& image(const TexturePtr& texture, Color tint);
  void forgetExpired();

  struct Cached {
    std::weak_ptr<Texture> texture;
    QImage image;
  };
  using Key = std::tuple<const Texture*, float, float, float>;
  std::map<Key, Cached> cache_;
};

}  // namespace rehearse
