#pragma once
// Where canvas units land in the window: canvas pixels are device pixels, origin at the
// bottom left, y up; widgets are placed in logical pixels, origin top left, y down.
#include <QPointF>
#include <QRectF>

#include "platform/geometry.h"

namespace rehearse {

struct CanvasGeometry {
  int pixelWidth = 1;
  int pixelHeight = 1;
  double devicePixelRatio = 1;

  QRectF toWidget(Rect r) const {
    return {r.x / devicePixelRatio, (pixelHeight - r.y - r.height) / devicePixelRatio, r.width / devicePixelRatio,
            r.height / devicePixelRatio};
  }
  QPointF toWidget(Vec2 p) const { return {p.x / devicePixelRatio, (pixelHeight - p.y) / devicePixelRatio}; }
  Vec2 toCanvas(QPointF p) const {
    return {float(p.x() * devicePixelRatio), float(pixelHeight - p.y() * devicePixelRatio)};
  }
};

}  // namespace rehearse
