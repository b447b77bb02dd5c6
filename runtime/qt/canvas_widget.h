#pragma once
// The widget the canvas is drawn in. Mouse and touch go to the pointer router; a tapped
// input gets a native line edit over it while it has the focus, so that the platform's
// keyboard and input methods work, and every edit goes straight to the engine's node. The
// frame loop asks it to paint after each engine frame; it paints only when the frame would
// draw something other than what is on the screen (repaint_rule.h).
//
// It also gives the nodes to screen readers (canvas_accessible.h) and the keyboard: Tab and
// Shift+Tab move a focus through the controls on top in reading order (ui_access.h), drawn as
// a ring, Enter and Space press the focused control, the arrow keys move a focused slider.
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/qt/canvas_painter.h"
#include "runtime/qt/rules/pointer_router.h"
#include "runtime/qt/rules/repaint_rule.h"
#include "runtime/qt/rules/ui_access.h"

namespace rehearse {

class Component;
class InputField;
class Object;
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

  // The words of the pictures (the picture generator's labels.tsv).
  void setPictureLabels(PictureLabels labels) { labels_ = std::move(labels); }
  // Runs an action between frames and wakes the frame loop for it.
  std::function<void(std::function<void()>)> post;

  // The nodes as of the last frame, and the one with the keyboard's focus (0: none).
  const std::vector<AccessNode>& accessNodes();
  const AccessNode* accessNode(std::uint64_t id) const;
  std::uint64_t keyboardFocus() const { return focus_; }
  Object* focusedObject() const;
  const CanvasGeometry& canvasGeometry() const { return geometry_; }
  // What a tap, typing or a drag does to a node's control; nothing for a node that went.
  void press(std::uint64_t id);
  void moveFocusTo(std::uint64_t id);
  void setText(std::uint64_t id, const std::string& text);
  std::string inputText(std::uint64_t id) const;
  void setSliderValue(std::uint64_t id, float value);
  // Tab, Shift+Tab, Enter, Space and the arrows; true when the key was taken.
  bool handleKey(const QKeyEvent& event);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  UiFrame frame() const;
  UiFrame frameToPaint();
  void syncEditor();
  void placeEditor(InputField& input);
  // The nodes of the frame about to be painted, the events for what changed, and the ring.
  void followAccess(UiFrame& frame);
  bool accessWanted() const;
  // The frame's nodes, and in a VR room what the gaze rests on.
  std::vector<AccessNode> collectAccess(const UiFrame& frame) const;
  Component* control(std::uint64_t id) const;

  const CanvasGeometry& geometry_;
  Runtime* runtime_ = nullptr;
  VrView* vr_ = nullptr;
  std::unique_ptr<PointerRouter> router_;
  CanvasPainter painter_;
  RepaintRule repaint_;
  std::optional<UiFrame> next_;  // collected by paintIfChanged for the paint it asks for
  QLineEdit* editor_;
  std::uint64_t editing_ = 0;  // serial of the InputField
  PictureLabels labels_;
  std::vector<AccessNode> access_;
  bool accessFresh_ = false;  // access_ is of the last frame
  std::uint64_t focus_ = 0;   // serial of the control with the keyboard's focus
  std::uint64_t reportedFocus_ = 0;
  bool focusOwed_ = false;    // the focused control went and no other was on top yet
};

}  // namespace rehearse
