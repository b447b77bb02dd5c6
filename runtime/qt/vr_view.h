#pragma once
// The 3D half of the window: the main camera's view under the UI, one view or, while XR
// runs, two side by side with the viewer's overlay (close, gear) over them, and the scan
// overlay when the runtime asks for a viewer. While XR runs the mouse and the keys belong
// to the viewer: a drag or the arrow keys turn the head, a click, a tap or the space bar
// pulls the trigger.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <memory>

#include "runtime/qt/gl_scene_renderer.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace rehearse {

struct CanvasGeometry;
class QtXr;
class Runtime;

class VrView {
 public:
  VrView(Runtime& runtime, QtXr& xr, const CanvasGeometry& geometry);

  // Draws the scene when there is a camera to draw from; false when there is none.
  bool paint(QPainter& painter, const QRectF& area);
  // There is a camera to draw from, or the viewer scan is up: the view changes every frame.
  bool showsScene() const;
  // While XR runs the phone sits in the viewer, which shows only the eyes and its overlay: the
  // UI of a panel scene under a VR scene is not seen.
  bool hidesUi() const;
  // True when the viewer took the event.
  bool mousePress(QMouseEvent* event);
  bool mouseMove(QMouseEvent* event);
  bool mouseRelease(QMouseEvent* event);
  bool key(QKeyEvent* event);

  // The last drawn 3D view, for benchmarks and tests.
  const QImage& lastFrame() const { return frame_; }

 private:
  bool viewerInput() const;
  void paintOverlay(QPainter& painter, const QRectF& area);
  void paintScan(QPainter& painter, const QRectF& area);

  Runtime& runtime_;
  QtXr& xr_;
  const CanvasGeometry& geometry_;
  GlSceneRenderer renderer_;
  QImage frame_;
  QRectF area_;
  QPointF pressAt_, lastAt_;
  bool pressed_ = false, dragged_ = false;
};

// Where the overlay's controls lie in an area of the window.
QRectF closeControl(const QRectF& area);
QRectF gearControl(const QRectF& area);
QRectF scanChoice(const QRectF& area, int index);

}  // namespace rehearse
