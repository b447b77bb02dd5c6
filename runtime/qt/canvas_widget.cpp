#include "runtime/qt/canvas_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/vr_view.h"

namespace rehearse {

CanvasWidget::CanvasWidget(QWidget* parent, const CanvasGeometry& geometry)
    : QWidget(parent), geometry_(geometry), editor_(new QLineEdit(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  editor_->hide();
  editor_->setFrame(false);
  // The same bullet as the canvas draws for a password that is not being edited.
  editor_->setStyleSheet(
      "QLineEdit { background: transparent; color: #1a1a1a; lineedit-password-character: 8226; }");
  QObject::connect(editor_, &QLineEdit::textEdited, editor_, [this](const QString& text) {
    if (auto* input = editing()) input->setText(text.toStdString());
  });
  QObject::connect(editor_, &QLineEdit::returnPressed, editor_, [this] { focusInput(nullptr); });
}

void CanvasWidget::attach(Runtime& runtime) {
  runtime_ = &runtime;
  router_ = std::make_unique<PointerRouter>(runtime);
  router_->onFocus = [this](InputField* input) { focusInput(input); };
}

void CanvasWidget::detach() {
  runtime_ = nullptr;
  vr_ = nullptr;
  router_.reset();
}

InputField* CanvasWidget::editing() const {
  if (!runtime_ || !editing_) return nullptr;
  return dynamic_cast<InputField*>(runtime_->componentBySerial(editing_));
}

void CanvasWidget::focusInput(InputField* input) {
  if (input && input->serial() == editing_ && editor_->isVisible()) return;
  editing_ = input ? input->serial() : 0;
  if (!input) {
    editor_->hide();
    setFocus();
    return;
  }
  editor_->setEchoMode(input->password ? QLineEdit::Password : QLineEdit::Normal);
  editor_->setMaxLength(input->characterLimit > 0 ? input->characterLimit : 32767);
  editor_->setText(QString::fromStdString(input->text));
  editor_->setPlaceholderText(QString::fromStdString(input->placeholder));
  placeEditor(*input);
  editor_->show();
  editor_->setFocus();
}

void CanvasWidget::placeEditor(InputField& input) {
  Rect r = input.getComponent<RectTransform>() ? input.getComponent<RectTransform>()->rect() : Rect{};
  QRectF box = geometry_.toWidget(r);
  double size = inputFontSize(input) / geometry_.devicePixelRatio;
  double pad = size * 0.4;
  editor_->setFont(CanvasPainter::font(float(size), false));
  editor_->setGeometry(box.adjusted(pad, 0, -pad, 0).toAlignedRect());
}

UiFrame CanvasWidget::frame() const {
  return UiFrame::collect(*runtime_, router_ ? router_->pressedObject() : nullptr);
}

UiFrame CanvasWidget::frameToPaint() const {
  UiFrame next = frame();
  if (InputField* input = editing()) next.leaveOutInput(&input->object());
  return next;
}

void CanvasWidget::syncEditor() {
  InputField* input = editing();
  // An input that went (a scene reload), closed or stopped taking text gives the focus back.
  if (!input && editor_->isVisible()) focusInput(nullptr);
  if (input && (!input->object().activeInHierarchy() || !input->interactable)) {
    focusInput(nullptr);
    input = nullptr;
  }
  if (input) {
    placeEditor(*input);
    QString text = QString::fromStdString(input->text);
    if (editor_->text() != text) editor_->setText(text);
  }
}

bool CanvasWidget::paintIfChanged() {
  if (!runtime_) return false;
  syncEditor();
  UiFrame next = frameToPaint();
  // A 3D view follows the head every frame; the rule covers the UI drawn over it.
  const bool scene = vr_ && vr_->showsScene();
  if (!scene && !repaint_.needed(next)) return false;
  next_ = std::move(next);
  // The toolkit skips the paint when the canvas is wholly covered (a full-screen web view);
  // the frame is on the screen as far as anyone can see either way.
  repaint();
  repaint_.painted(std::move(*next_));
  next_.reset();
  return true;
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!runtime_) return;
  if (vr_) vr_->paint(painter, rect());
  if (vr_ && vr_->hidesUi()) return;
  if (next_) {
    painter_.paint(painter, *next_, geometry_);
    return;
  }
  // A paint the toolkit asks for (an expose, a resize) draws the engine's state as it is now.
  UiFrame drawn = frameToPaint();
  painter_.paint(painter, drawn, geometry_);
  repaint_.painted(std::move(drawn));
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  if (vr_ && vr_->mousePress(event)) return;
  if (!router_ || event->button() != Qt::LeftButton) return;
  router_->dragThreshold = float(std::max(8.0, geometry_.pixelWidth * 0.02));
  router_->press(geometry_.toCanvas(event->position()), frame());
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  if (vr_ && vr_->mouseMove(event)) return;
  if (router_ && (event->buttons() & Qt::LeftButton)) router_->move(geometry_.toCanvas(event->position()));
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (vr_ && vr_->mouseRelease(event)) return;
  if (!router_ || event->button() != Qt::LeftButton) return;
  router_->release(geometry_.toCanvas(event->position()), frame());
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  if (!router_) return;
  // One notch (120) scrolls about a finger's short flick.
  float notch = float(geometry_.pixelHeight) * 0.05f;
  Vec2 delta{float(event->angleDelta().x()) / 120 * notch, float(event->angleDelta().y()) / 120 * notch};
  router_->wheel(geometry_.toCanvas(event->position()), delta, frame());
}

}  // namespace rehearse
