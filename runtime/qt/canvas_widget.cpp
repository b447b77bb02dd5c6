#include "runtime/qt/canvas_widget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/qt/canvas_accessible.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/vr_view.h"

namespace rehearse {

CanvasWidget::CanvasWidget(QWidget* parent, const CanvasGeometry& geometry)
    : QWidget(parent), geometry_(geometry), editor_(new QLineEdit(this)) {
  static const bool accessible = (installCanvasAccessibility(), true);
  (void)accessible;
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  editor_->hide();
  editor_->installEventFilter(this);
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
  forgetAccessNodes(*this);
  access_.clear();
  accessFresh_ = false;
  focus_ = reportedFocus_ = 0;
  focusOwed_ = false;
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

UiFrame CanvasWidget::frameToPaint() {
  UiFrame next = frame();
  followAccess(next);
  if (InputField* input = editing()) next.leaveOutInput(&input->object());
  return next;
}

bool CanvasWidget::accessWanted() const { return focus_ != 0 || focusOwed_ || QAccessible::isActive(); }

void CanvasWidget::followAccess(UiFrame& frame) {
  // Nobody reads the nodes and no key has moved the focus: the frame costs nothing more.
  if (!accessWanted()) {
    accessFresh_ = false;
    return;
  }
  std::vector<AccessNode> before = std::move(access_);
  access_ = collectAccess(frame);
  accessFresh_ = true;
  // A control that went (under a panel that opened, or with its panel) gives the focus to the
  // first control on top, as a dialog that opens takes it; while panels move none may be on
  // top yet, and the first that comes takes it.
  if ((focus_ && !accessNode(focus_)) || focusOwed_) {
    focus_ = nextFocus(access_, 0, true);
    focusOwed_ = focus_ == 0;
  }
  if (QAccessible::isActive()) reportAccessChanges(*this, before, reportedFocus_);
  reportedFocus_ = focus_;
  if (const AccessNode* node = accessNode(focus_)) {
    UiDrawItem ring;
    ring.kind = UiDrawItem::Kind::FocusRing;
    ring.object = node->object;
    ring.rect = node->rect;
    ring.color = Color{1.0f, 0.76f, 0.03f, 1};  // amber, inside a near-black ring
    frame.items.push_back(std::move(ring));
  }
}

std::vector<AccessNode> CanvasWidget::collectAccess(const UiFrame& frame) const {
  std::vector<AccessNode> nodes = rehearse::accessNodes(frame, labels_);
  Rect screen{0, 0, float(geometry_.pixelWidth), float(geometry_.pixelHeight)};
  if (auto gaze = gazeNode(*runtime_, labels_, screen)) nodes.push_back(std::move(*gaze));
  return nodes;
}

const std::vector<AccessNode>& CanvasWidget::accessNodes() {
  // A reader that starts listening while the app rests gets the nodes at once.
  if (!accessFresh_ && runtime_) {
    UiFrame now = frame();
    access_ = collectAccess(now);
    accessFresh_ = accessWanted();
  }
  return access_;
}

const AccessNode* CanvasWidget::accessNode(std::uint64_t id) const {
  if (!id) return nullptr;
  for (const auto& node : access_)
    if (node.id == id) return &node;
  return nullptr;
}

Component* CanvasWidget::control(std::uint64_t id) const {
  Component* c = runtime_ && id ? runtime_->componentBySerial(id) : nullptr;
  return c && c->object().activeInHierarchy() ? c : nullptr;
}

namespace {
void later(const std::function<void(std::function<void()>)>& post, std::function<void()> action) {
  if (post) post(std::move(action));
  else action();
}
}  // namespace

Object* CanvasWidget::focusedObject() const {
  Component* c = control(focus_);
  return c ? &c->object() : nullptr;
}

void CanvasWidget::press(std::uint64_t id) {
  later(post, [this, id] {
    Component* c = control(id);
    if (auto* button = dynamic_cast<Button*>(c)) button->click();
    if (auto* input = dynamic_cast<InputField*>(c); input && input->interactable) {
      focus_ = id;
      focusInput(input);
    }
  });
}

void CanvasWidget::moveFocusTo(std::uint64_t id) {
  if (!runtime_) return;
  focus_ = id;
  // Typing goes where the focus is: an input opens its line edit, anything else closes it.
  auto* input = dynamic_cast<InputField*>(control(id));
  if (input && input->interactable) focusInput(input);
  else if (editing()) focusInput(nullptr);
  paintIfChanged();
}

void CanvasWidget::setText(std::uint64_t id, const std::string& text) {
  later(post, [this, id, text] {
    auto* input = dynamic_cast<InputField*>(control(id));
    if (!input || !input->interactable) return;
    // The limit counts characters as the line edit does, never cutting one in two.
    QString all = QString::fromStdString(text);
    std::string kept = (input->characterLimit > 0 ? all.left(input->characterLimit) : all).toStdString();
    input->setText(kept);
    if (editing() == input) editor_->setText(QString::fromStdString(kept));
  });
}

std::string CanvasWidget::inputText(std::uint64_t id) const {
  auto* input = dynamic_cast<InputField*>(control(id));
  return input ? input->text : std::string();
}

void CanvasWidget::setSliderValue(std::uint64_t id, float value) {
  later(post, [this, id, value] {
    auto* slider = dynamic_cast<Slider*>(control(id));
    if (!slider || !slider->interactable) return;
    // As a finger does it: a drag that starts and ends, so a player seeks where it is let go.
    slider->beginDrag();
    slider->setValue(std::clamp(value, slider->minValue, slider->maxValue));
    slider->endDrag();
  });
}

bool CanvasWidget::handleKey(const QKeyEvent& event) {
  if (!runtime_ || (vr_ && vr_->showsScene())) return false;
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const int key = event.key();
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    UiFrame now = frame();
    access_ = collectAccess(now);
    bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    moveFocusTo(nextFocus(access_, focus_, forward));
    return true;
  }
  const AccessNode* node = accessNode(focus_);
  if (!node || modifiers != Qt::NoModifier) return false;
  const bool slider = node->role == AccessRole::Slider;
  if (!slider && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    press(focus_);
    return true;
  }
  if (slider && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    // A twentieth of the range per key.
    float step = (node->maximum - node->minimum) / 20;
    bool up = key == Qt::Key_Right || key == Qt::Key_Up;
    setSliderValue(focus_, node->current + (up ? step : -step));
    return true;
  }
  return false;
}

bool CanvasWidget::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent&>(*event))) return true;
  return QWidget::event(event);
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* event) {
  // The line edit keeps its keys but Tab and Shift+Tab, which move on to the next control.
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<QKeyEvent&>(*event);
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && handleKey(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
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
  focus_ = 0;  // the ring is for the keyboard; a finger or the mouse puts it away
  focusOwed_ = false;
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
