/*
 * Draws a UI frame with QPainter in list order, so later items cover earlier ones. Each visible
 * item is converted from canvas to widget coordinates, clipped, rotated and faded, then drawn
 * according to its kind. Textured pictures come from a cache of tinted images that refers to its
 * textures weakly and is swept at the end of each paint.
 */
#include "runtime/qt/canvas_painter.h"

#include <QPainterPath>

#include "runtime/qt/texture_image.h"

namespace rehearse {

namespace {
// The extra alpha multiplies the colour's own, 0.5 on 0.5 giving 0.25; the clamp keeps it in the
// range QColor accepts.
QColor qcolor(Color c, float alpha = 1) { return QColor::fromRgbF(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)); }

// Alignment as the engine writes it: 0/1/2 left/centre/right, plus 0/10/20 upper/middle/lower.
Qt::Alignment alignment(int code) {
  // Units are horizontal and tens vertical: 12 is right (12 % 10 = 2) and middle (12 / 10 = 1).
  // Other digits centre.
  Qt::Alignment h = code % 10 == 0 ? Qt::AlignLeft : code % 10 == 2 ? Qt::AlignRight : Qt::AlignHCenter;
  Qt::Alignment v = code / 10 == 0 ? Qt::AlignTop : code / 10 == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
  return h | v;
}
}  // namespace

QFont CanvasPainter::font(float pixelSize, bool bold) {
  QFont f;
  // Latin in Noto Sans, Chinese in the CJK faces; the SC face carries the TC glyphs too.
  f.setFamilies({"Noto Sans", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK JP"});
  // Qt wants a pixel size above zero: 0.3 rounds to 0 and is raised to 1.
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setBold(bold);
  return f;
}

void CanvasPainter::paint(QPainter& painter, const UiFrame& frame, const CanvasGeometry& geometry) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const auto& item : frame.items) {
    if (item.alpha <= 0) continue;
    // Keeps one item's clip, rotation and opacity from reaching the next.
    painter.save();
    paintItem(painter, item, geometry);
    painter.restore();
  }
  // Swept after the loop, when no reference into the cache is in use.
  forgetExpired();
}

void CanvasPainter::paintItem(QPainter& painter, const UiDrawItem& item, const CanvasGeometry& geometry) {
  // Set before the rotation, so the clip stays upright while the item turns.
  if (item.clip) painter.setClipRect(geometry.toWidget(*item.clip));
  QRectF target = geometry.toWidget(item.rect);
  if (item.rotation != 0) {
    // Counter-clockwise with y up is a negative angle with y down.
    QPointF pivot = geometry.toWidget(item.pivot);
    // Moving the origin to the pivot and back makes the item turn about the pivot and not about
    // the widget's corner.
    painter.translate(pivot);
    painter.rotate(-item.rotation);
    painter.translate(-pivot);
  }
  painter.setOpacity(item.alpha);
  switch (item.kind) {
    case UiDrawItem::Kind::Image:
    case UiDrawItem::Kind::RawImage:
      if (!item.missingPicture.empty()) paintPlaceholder(painter, item, target);
      else paintPicture(painter, item, target);
      break;
    case UiDrawItem::Kind::Text:
    case UiDrawItem::Kind::Input: {
      painter.setPen(qcolor(item.color));
      // Font sizes are in canvas pixels: 32 at a ratio of 2 is 16 logical pixels.
      painter.setFont(font(item.fontSize / geometry.devicePixelRatio, item.bold));
      QRectF box = target;
      if (item.kind == UiDrawItem::Kind::Input) {
        double pad = item.fontSize * 0.4 / geometry.devicePixelRatio;
        box.adjust(pad, 0, -pad, 0);
      }
      painter.drawText(box, alignment(item.alignment) | Qt::TextWordWrap, QString::fromStdString(item.text));
      break;
    }
    case UiDrawItem::Kind::Slider: paintSlider(painter, item, target); break;
    case UiDrawItem::Kind::FocusRing: paintFocusRing(painter, item, target); break;
  }
}

// A bright ring inside a dark one, so that it shows on light panels and on dark ones alike.
void CanvasPainter::paintFocusRing(QPainter& painter, const UiDrawItem& item, QRectF target) {
  const double width = 3, gap = 2;
  // A pen covers half its width on either side of the path, so 2 + 1.5 = 3.5 outwards leaves the
  // bright ring 2 clear of the target. The dark pen, 6 wide on the same path, shows 1.5 on both
  // sides of it.
  QRectF ring = target.adjusted(-gap - width / 2, -gap - width / 2, gap + width / 2, gap + width / 2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(10, 10, 10), width + 3));
  painter.drawRoundedRect(ring, 8, 8);
  painter.setPen(QPen(qcolor(item.color), width));
  painter.drawRoundedRect(ring, 8, 8);
}

void CanvasPainter::paintPicture(QPainter& painter, const UiDrawItem& item, QRectF target) {
  if (!item.texture) {
    // No picture: the node is a plain coloured rectangle.
    painter.fillRect(target, qcolor(item.color));
    return;
  }
  const QImage& img = image(item.texture, item.color);
  if (img.isNull()) return;
  // The cached image holds only the tint's red, green and blue; alpha is applied here, so a fading
  // picture needs no new image at each step.
  painter.setOpacity(painter.opacity() * std::clamp(item.color.a, 0.0f, 1.0f));
  QRectF box = target;
  if (item.preserveAspect && img.width() > 0 && img.height() > 0) {
    // A 200 by 100 picture in a 100 by 100 target becomes 100 by 50, centred with 25 free above
    // and below.
    QSizeF fitted = QSizeF(img.size()).scaled(target.size(), Qt::KeepAspectRatio);
    box = QRectF(QPointF(), fitted);
    box.moveCenter(target.center());
  }
  painter.drawImage(box, img);
}

void CanvasPainter::paintPlaceholder(QPainter& painter, const UiDrawItem& item, QRectF target) {
  // Loud on purpose: a missing picture is a fault of the build or the scene.
  painter.fillRect(target, QColor(255, 0, 200, 90));
  painter.setPen(QPen(QColor(200, 0, 150), 1.5));
  painter.drawRect(target);
  painter.drawLine(target.topLeft(), target.bottomRight());
  painter.drawLine(target.topRight(), target.bottomLeft());
  // A fifth of the height within limits: 50 gives 10, 200 gives 14.
  painter.setFont(font(std::clamp(float(target.height() / 5), 8.0f, 14.0f), false));
  painter.setPen(Qt::black);
  painter.drawText(target, Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromStdString(item.missingPicture));
}

void CanvasPainter::paintSlider(QPainter& painter, const UiDrawItem& item, QRectF target) {
  double h = std::max(2.0, target.height() * 0.25);
  QRectF track(target.left(), target.center().y() - h / 2, target.width(), h);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 200, 200));
  painter.drawRoundedRect(track, h / 2, h / 2);
  QRectF fill = track;
  // The knob is centred on the fill's right end: a fraction of 0.25 on a track 200 wide puts it 50
  // from the left.
  fill.setWidth(track.width() * item.fraction);
  painter.setBrush(qcolor(item.color));
  painter.drawRoundedRect(fill, h / 2, h / 2);
  // At a height of 40 the track is 10 and the knob max(22, 28) = 28; on very low sliders the
  // track's minimum of 2 makes the first term win.
  double knob = std::max(h * 2.2, target.height() * 0.7);
  painter.setBrush(Qt::white);
  painter.setPen(QPen(QColor(150, 150, 150), 1));
  painter.drawEllipse(QPointF(fill.right(), track.center().y()), knob / 2, knob / 2);
}

// The reference points into the cache, so use it before the next call that may replace or drop the
// entry.
const QImage& CanvasPainter::image(const TexturePtr& texture, Color tint) {
  bool plain = tint.r == 1 && tint.g == 1 && tint.b == 1;
  Key key{texture.get(), plain ? 1 : tint.r, plain ? 1 : tint.g, plain ? 1 : tint.b};
  auto it = cache_.find(key);
  // The key holds a bare address, which a new texture can take over after the old one is freed;
  // comparing the locked pointer rejects such a stale entry.
  if (it != cache_.end() && it->second.texture.lock() == texture) return it->second.image;
  QImage img = imageFromTexture(*texture);
  if (!plain && !img.isNull()) {
    // Multiply the colours by the tint, then take the picture's own transparency back.
    QImage mask = img;
    // Painting makes img detach from the data it shares with mask, which so keeps the original
    // transparency.
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(img.rect(), QColor::fromRgbF(tint.r, tint.g, tint.b));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
  }
  auto& slot = cache_[key];
  slot = {texture, std::move(img)};
  return slot.image;
}

void CanvasPainter::forgetExpired() {
  // The cache keeps no texture alive, so an entry goes once nothing else holds its texture.
  std::erase_if(cache_, [](const auto& entry) { return entry.second.texture.expired(); });
}

}  // namespace rehearse
