#pragma once
// The phone's screen on a desktop: a window of portrait proportions (1284 x 2788 design
// pixels scaled to fit the monitor) or the same turned for landscape. The canvas widget
// fills it and the web views lie over it as children. Ctrl+Left and Ctrl+Right turn the
// simulated phone; Tab, Enter, Space and the arrows go to the canvas's focus
// (canvas_widget.h); other keys go to the engine's keyboard.
#include <QWidget>
#include <functional>
#include <string>

#include "runtime/qt/canvas_geometry.h"

namespace rehearse {

class CanvasWidget;

class PhoneWindow : public QWidget {
 public:
  PhoneWindow();

  const CanvasGeometry& geometry() const { return geometry_; }
  CanvasWidget& canvas() { return *canvas_; }

  void setLandscape(bool landscape);
  // The window as drawn, web views included; empty text on success.
  std::string saveScreenshot(const std::string& file);

  std::function<void(int key)> onKey;             // the engine's key codes
  std::function<void(bool left)> onTurn;          // a quarter turn of the phone
  std::function<bool(QKeyEvent*)> onViewerKey;    // true when the VR viewer took the key

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize portraitSize() const;

  CanvasGeometry geometry_;
  CanvasWidget* canvas_;
  bool landscape_ = false;
};

}  // namespace rehearse
