#pragma once
// The widget the canvas is drawn in. Mouse and touch go to the pointer router; a tapped
// input gets a native line edit over it while it has the focus, so that the platform's
// keyboard and input methods work, and every edit goes straight to the engine's node. The
// frame loop asks it to paint after each engine frame; it paints only when the frame would
// draw something other than what is on the screen (repaint_rule.h).
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/qt/canvas_painter.h"
#include "runtime/qt/rules/pointer_router.h"
#include "runtime/qt/rules/repaint_rule.h"

namespace rehearse {

class InputField;
class Runtime;
class VrView;
struct CanvasGeometry;

class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent, const CanvasGeometry& geometry);
  void attach(Runtime& runtime);
  // The 3D view drawn under the UI, which also takes the mouse while XR runs.
  void setVrView(VrView* view) { vr_ = view; }
  // Paints nothing but black from now on: the runtime and the views are going away.
  void detach();

  PointerRouter* router() { return router_.get(); }
  QLineEdit& editor() { return *editor_; }
  // The input being edited in the line edit, or null.
  InputField* editing() const;
  void focusInput(InputField* input);
  // After an engine frame: the line edit follows its input, and the canvas paints at once if
  // what it would draw changed, so that whatever looks at the window next sees it.
  // True when it painted.
  bool paintIfChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  UiFrame frame() const;
  UiFrame frameToPaint() const;
  void syncEditor();
  void placeEditor(InputField& input);

  const CanvasGeometry& geometry_;
  Runtime* runtime_ = nullptr;
  VrView* vr_ = nullptr;
  std::unique_ptr<PointerRouter> router_;
  CanvasPainter painter_;
  RepaintRule repaint_;
  std::optional<UiFrame> next_;  // collected by paintIfChanged for the paint it asks for
  QLineEdit* editor_;
  std::uint64_t editing_ = 0;  // serial of the InputField
};

}  // namespace rehearse
