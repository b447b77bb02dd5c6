/*
 * Draws the 3D view and turns mouse and key input into head turns, trigger pulls and presses on
 * the overlay. The mouse handlers share the press state: a move or a release counts only after a
 * press that was taken. Painting and hit testing use the same rectangle functions, and paint
 * stores the area that a later release is tested against, so what is seen and what is hit stay
 * together.
 */
#include "runtime/qt/vr_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "engine/nodes3d.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/qt_xr.h"

namespace rehearse {

namespace {
// Degrees of head turn per logical pixel of drag, and per arrow key press.
constexpr double dragDegrees = 0.25;
constexpr float keyDegrees = 5;
// A press that moves less than this is a tap, not a drag.
constexpr double tapSlop = 6;
}  // namespace

QRectF closeControl(const QRectF& area) { return {area.left() + 8, area.top() + 8, 36, 36}; }
// In an area from x 0 to 800 the gear spans 756 to 792, the same margin of 8 that the close
// control keeps on the left.
QRectF gearControl(const QRectF& area) { return {area.right() - 44, area.top() + 8, 36, 36}; }
// Rows are 40 high with gaps of 10, so a point lies in one at most. In an 800 by 600 area the
// width is min(480, 360) = 360, the left edge 220, and the tops are 180, 230 and 280.
QRectF scanChoice(const QRectF& area, int index) {
  double w = std::min(area.width() * 0.6, 360.0), h = 40;
  return {area.center().x() - w / 2, area.top() + area.height() * 0.3 + index * (h + 10), w, h};
}

// The three references are kept, so their objects must outlive the view.
VrView::VrView(Runtime& runtime, QtXr& xr, const CanvasGeometry& geometry)
    : runtime_(runtime), xr_(xr), geometry_(geometry) {}

bool VrView::hidesUi() const { return xr_.subsystemsRunning() || xr_.scanning(); }

bool VrView::viewerInput() const { return hidesUi(); }

// Only whether there is a camera: the frame itself is collected once, by the paint.
bool VrView::showsScene() const { return xr_.scanning() || mainCamera(runtime_) != nullptr; }

bool VrView::paint(QPainter& painter, const QRectF& area) {
  area_ = area;
  bool stereo = xr_.subsystemsRunning();
  SceneFrame frame =
      SceneFrame::collect(runtime_, geometry_.pixelWidth, geometry_.pixelHeight, stereo, xr_.viewer().eyeSeparation);
  // Without a camera a running scan is still painted and counts as drawn; frame_ keeps the image
  // of an earlier paint.
  if (frame.eyes.empty()) {
    if (xr_.scanning()) paintScan(painter, area);
    return xr_.scanning();
  }
  frame_ = renderer_.render(frame, geometry_.pixelWidth, geometry_.pixelHeight);
  if (!frame_.isNull()) painter.drawImage(area, frame_);
  if (stereo) paintOverlay(painter, area);
  // Painted last to dim the scene and the overlay, whose controls take no taps during a scan.
  if (xr_.scanning()) paintScan(painter, area);
  return true;
}

void VrView::paintOverlay(QPainter& painter, const QRectF& area) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 160), 2));
  painter.drawLine(QPointF(area.center().x(), area.top() + area.height() * 0.25),
                   QPointF(area.center().x(), area.bottom()));
  QFont font = painter.font();
  font.setPixelSize(24);
  painter.setFont(font);
  for (auto [rect, glyph] : {std::pair{closeControl(area), QString::fromUtf8("✕")},
                             std::pair{gearControl(area), QString::fromUtf8("⚙")}}) {
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(rect);
    // Text is drawn with the pen, so the NoPen used for the disc must be replaced or the glyph
    // would not show.
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, glyph);
  }
  painter.restore();
}

void VrView::paintScan(QPainter& painter, const QRectF& area) {
  painter.save();
  painter.fillRect(area, QColor(0, 0, 0, 200));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(18);
  painter.setFont(font);
  painter.drawText(QRectF(area.left(), area.top() + area.height() * 0.12, area.width(), 40), Qt::AlignCenter,
                   "Choose your viewer");
  const auto& profiles = viewerProfiles();
  // The index ties a row to its profile here and in mouseRelease, so both must walk the list in
  // the same order.
  for (int i = 0; i < int(profiles.size()); ++i) {
    QRectF r = scanChoice(area, i);
    painter.setBrush(QColor(31, 111, 139));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(r, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(r, Qt::AlignCenter,
                     QString::fromStdString(profiles[i].name) + QString(" · %1°").arg(profiles[i].fieldOfView));
  }
  painter.restore();
}

bool VrView::mousePress(QMouseEvent* event) {
  if (!viewerInput() || event->button() != Qt::LeftButton) return false;
  pressed_ = true;
  dragged_ = false;
  pressAt_ = lastAt_ = event->position();
  return true;
}

// Once past the slop the press stays a drag, even if the pointer comes back. lastAt_ follows every
// move, so the distance covered within the slop does not turn the head later. A step of 40 pixels
// to the right turns it by -10 degrees.
bool VrView::mouseMove(QMouseEvent* event) {
  if (!pressed_) return false;
  QPointF at = event->position();
  if (!dragged_ && std::hypot(at.x() - pressAt_.x(), at.y() - pressAt_.y()) > tapSlop) dragged_ = true;
  // Dragging the view: the world follows the hand, so the head turns the other way.
  if (dragged_ && xr_.subsystemsRunning() && !xr_.scanning())
    xr_.turnHead(float(-(at.x() - lastAt_.x()) * dragDegrees), float(-(at.y() - lastAt_.y()) * dragDegrees));
  lastAt_ = at;
  return true;
}

bool VrView::mouseRelease(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return false;
  pressed_ = false;
  // A drag ends without pressing anything, also during a scan.
  if (dragged_) return true;
  QPointF at = event->position();
  if (xr_.scanning()) {
    const auto& profiles = viewerProfiles();
    for (int i = 0; i < int(profiles.size()); ++i)
      if (scanChoice(area_, i).contains(at)) xr_.pickViewer(profiles[i]);
  } else if (closeControl(area_).contains(at)) {
    xr_.pressClose();
  } else if (gearControl(area_).contains(at)) {
    xr_.pressGear();
  } else {
    xr_.pullTrigger();
  }
  return true;
}

// Signs agree with dragging: one press of Up gives a pitch of -5, as does a drag of 20 pixels
// downwards.
bool VrView::key(QKeyEvent* event) {
  if (!xr_.subsystemsRunning() || xr_.scanning()) return false;
  switch (event->key()) {
    case Qt::Key_Left: xr_.turnHead(-keyDegrees, 0); return true;
    case Qt::Key_Right: xr_.turnHead(keyDegrees, 0); return true;
    case Qt::Key_Up: xr_.turnHead(0, -keyDegrees); return true;
    case Qt::Key_Down: xr_.turnHead(0, keyDegrees); return true;
    case Qt::Key_Space: xr_.pullTrigger(); return true;
    default: return false;
  }
}

}  // namespace rehearse
