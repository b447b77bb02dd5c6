#include "runtime/qt/phone_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

#include "platform/keyboard.h"
#include "runtime/qt/canvas_widget.h"

namespace rehearse {

namespace {
constexpr double designWidth = 1284, designHeight = 2788;
}

PhoneWindow::PhoneWindow() : canvas_(new CanvasWidget(this, geometry_)) {
  setWindowTitle("Rehearse");
  // A phone's screen does not change its size; the layout steps scale the panels once, at
  // the first layout, for the size they find.
  setFixedSize(portraitSize());
  // Shortcuts of the whole application, so they work while a web view or an input has the
  // keyboard.
  auto* left = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this);
  left->setContext(Qt::ApplicationShortcut);
  QObject::connect(left, &QShortcut::activated, this, [this] {
    if (onTurn) onTurn(true);
  });
  auto* right = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), this);
  right->setContext(Qt::ApplicationShortcut);
  QObject::connect(right, &QShortcut::activated, this, [this] {
    if (onTurn) onTurn(false);
  });
}

QSize PhoneWindow::portraitSize() const {
  // As tall as fits comfortably, never taller than a large phone in logical pixels.
  int height = 860;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    height = std::min(height, int(screen->availableGeometry().height() * 0.9));
  return {int(std::lround(height * designWidth / designHeight)), height};
}

void PhoneWindow::setLandscape(bool landscape) {
  if (landscape == landscape_) return;
  landscape_ = landscape;
  QSize size = portraitSize();
  setFixedSize(landscape ? size.transposed() : size);
}

void PhoneWindow::resizeEvent(QResizeEvent*) {
  geometry_.devicePixelRatio = devicePixelRatioF();
  geometry_.pixelWidth = int(std::lround(width() * geometry_.devicePixelRatio));
  geometry_.pixelHeight = int(std::lround(height() * geometry_.devicePixelRatio));
  canvas_->setGeometry(rect());
}

bool PhoneWindow::event(QEvent* event) {
  // Before the toolkit's own Tab handling, which would move between the child widgets.
  if (event->type() == QEvent::KeyPress && canvas_->handleKey(static_cast<QKeyEvent&>(*event))) return true;
  return QWidget::event(event);
}

void PhoneWindow::keyPressEvent(QKeyEvent* event) {
  if (onViewerKey && onViewerKey(event)) return;
  if (!onKey) return;
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) onKey(Keyboard::Escape);
  else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) onKey(int('A' + (event->key() - Qt::Key_A)));
  else QWidget::keyPressEvent(event);
}

std::string PhoneWindow::saveScreenshot(const std::string& file) {
  QPixmap picture = grab();
  if (picture.isNull()) return "the window could not be grabbed";
  return picture.save(QString::fromStdString(file), "PNG") ? "" : "cannot write " + file;
}

}  // namespace rehearse
