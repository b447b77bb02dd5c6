/*
 * Presents a canvas's nodes to assistive technology as children of the canvas widget, and reports
 * changes between two node lists as Qt accessibility events. A node interface keeps just the
 * canvas and a node id and looks the node up when asked, so it shows the present state and turns
 * invalid when the node goes. Interfaces are made on first request and found again through one
 * process-wide registry. Actions and edits go back to the canvas by node id. The factory has to be
 * installed before Qt first asks for a canvas's interface.
 */
#include "runtime/qt/canvas_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <map>

#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/canvas_widget.h"

namespace rehearse {

namespace {

// The interface of each node, by canvas and node id; Qt's cache owns them once registered.
std::map<std::pair<const CanvasWidget*, std::uint64_t>, QAccessible::Id>& registry() {
  // Ids rather than pointers, so that a lookup can find out that Qt no longer holds the interface.
  static std::map<std::pair<const CanvasWidget*, std::uint64_t>, QAccessible::Id> ids;
  return ids;
}

QAccessible::Role qtRole(AccessRole role) {
  switch (role) {
    case AccessRole::Button: return QAccessible::Button;
    case AccessRole::TextField: return QAccessible::EditableText;
    case AccessRole::Slider: return QAccessible::Slider;
    case AccessRole::Tab: return QAccessible::PageTab;
    case AccessRole::ListRow: return QAccessible::ListItem;
    case AccessRole::StaticText: return QAccessible::StaticText;
    case AccessRole::Image: return QAccessible::Graphic;
    case AccessRole::Alert: return QAccessible::AlertMessage;
  }
  return QAccessible::NoRole;
}

// One class serves all roles: it implements the action, value and text interfaces together, and
// interface_cast decides which of them a given node offers.
class NodeAccessible : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleValueInterface,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  NodeAccessible(CanvasWidget& canvas, std::uint64_t id) : canvas_(&canvas), id_(id) {}

  // Null once the canvas is destroyed or has no node with this id, so callers must check. The
  // pointer is fetched anew on each call and not stored, as the canvas's list can change in
  // between.
  const AccessNode* node() const { return canvas_ ? canvas_->accessNode(id_) : nullptr; }
  std::uint64_t id() const { return id_; }

  bool isValid() const override { return node() != nullptr; }
  // A node has no QObject of its own; it is reached through its registered id, and isValid goes by
  // the node.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(canvas_.data()); }
  // Nodes are leaves: the canvas lists them flat, without nesting.
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const AccessNode* n = node();
    if (!n) return {};
    if (t == QAccessible::Name) return QString::fromStdString(n->name);
    if (t == QAccessible::Value) return shownValue();
    return {};
  }
  void setText(QAccessible::Text t, const QString& text) override {
    const AccessNode* n = node();
    if (n && t == QAccessible::Value && n->role == AccessRole::TextField) canvas_->setText(id_, text.toStdString());
  }
  QRect rect() const override {
    const AccessNode* n = node();
    if (!n) return {};
    // Canvas units become widget pixels, rounded outwards, then screen coordinates. At a ratio of
    // 2 on a canvas 600 high, a node at x 10, y 20, 101 wide and 40 high has its top at (600 - 20
    // - 40) / 2 = 270 and spans 5 to 55.5 across, which rounds out to 51 pixels.
    QRect local = canvas_->canvasGeometry().toWidget(n->rect).toAlignedRect();
    return QRect(canvas_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override {
    const AccessNode* n = node();
    return n ? qtRole(n->role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const AccessNode* n = node();
    if (!n) {
      // Without this flag a vanished node would pass for a usable item with no special state.
      s.invalid = true;
      return s;
    }
    s.disabled = n->disabled;
    s.focusable = n->focusable();
    s.focused = n->id == canvas_->keyboardFocus();
    s.selectable = n->role == AccessRole::Tab || n->role == AccessRole::ListRow;
    s.selected = n->selected;
    s.editable = n->role == AccessRole::TextField;
    s.passwordEdit = n->password;
    // Goes by control and not by role, so a button that is a control is not marked read-only.
    s.readOnly = !n->control;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    const AccessNode* n = node();
    if (!n || !n->control) return nullptr;
    // The casts matter: each base class sits at its own address inside the object, and a bare this
    // turned into void* would point to the wrong one.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::ValueInterface && n->role == AccessRole::Slider) return static_cast<QAccessibleValueInterface*>(this);
    // Sliders and buttons end here; only text fields offer the text interfaces.
    if (n->role != AccessRole::TextField) return nullptr;
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return nullptr;
  }

  // Actions: what a tap, a drag or the focus does.
  QStringList actionNames() const override {
    const AccessNode* n = node();
    if (!n || !n->control) return {};
    if (n->role == AccessRole::Slider) return {increaseAction(), decreaseAction(), setFocusAction()};
    return {pressAction(), setFocusAction()};
  }
  void doAction(const QString& name) override {
    const AccessNode* n = node();
    // A node that has gone or cannot take the focus ignores actions, a press included.
    if (!n || !n->focusable()) return;
    if (name == pressAction()) canvas_->press(id_);
    else if (name == setFocusAction()) canvas_->moveFocusTo(id_);
    else if (name == increaseAction() || name == decreaseAction()) {
      // A twentieth of the range, the same step that minimumStepSize reports: a slider from 0 to
      // 10 moves by 0.5.
      float step = (n->maximum - n->minimum) / 20;
      canvas_->setSliderValue(id_, n->current + (name == increaseAction() ? step : -step));
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Sliders.
  QVariant currentValue() const override { return node() ? QVariant(double(node()->current)) : QVariant(); }
  void setCurrentValue(const QVariant& value) override { canvas_->setSliderValue(id_, value.toFloat()); }
  QVariant maximumValue() const override { return node() ? QVariant(double(node()->maximum)) : QVariant(); }
  QVariant minimumValue() const override { return node() ? QVariant(double(node()->minimum)) : QVariant(); }
  QVariant minimumStepSize() const override {
    return node() ? QVariant(double(node()->maximum - node()->minimum) / 20) : QVariant();
  }

  // Text fields: the text reads whole; a password reads as dots.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  // Selections are not offered: the count is zero and requests to change them do nothing.
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  // The cursor is reported after the last character, and requests to move it are ignored.
  int cursorPosition() const override { return characterCount(); }
  void setCursorPosition(int) override {}
  // The end is exclusive: 1 to 3 of "hello" is "el". Going through shownValue keeps a password's
  // letters out of the answer.
  QString text(int start, int end) const override { return shownValue().mid(start, end - start); }
  int characterCount() const override { return int(shownValue().size()); }
  // Where single characters lie is not reported: the rectangle is empty and a point matches no
  // offset.
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    // No attributes, over one run that spans the whole text.
    return {};
  }
  // The three edits are one operation: a deletion replaces a range with nothing, an insertion
  // replaces an empty range.
  void deleteText(int start, int end) override { edit(start, end, {}); }
  void insertText(int offset, const QString& text) override { edit(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { edit(start, end, text); }

 private:
  QString shownValue() const {
    const AccessNode* n = node();
    if (!n) return {};
    // One dot for each UTF-16 unit, so that offsets a client counts in dots fit the real text that
    // edit works on.
    if (n->password) return QString(int(currentText().size()), QChar(0x2022));
    return QString::fromStdString(n->value);
  }
  // The field's text now: a password is kept in the node, and only its length is read out.
  QString currentText() const { return canvas_ ? QString::fromStdString(canvas_->inputText(id_)) : QString(); }
  void edit(int start, int end, const QString& text) {
    const AccessNode* n = node();
    if (!n || n->role != AccessRole::TextField) return;
    // The real text, not the dots, or an edit would write dots into the password.
    QString now = currentText();
    // Clamping start first and then end against it keeps both in order and inside the text,
    // whatever the client sends: on five characters, 3 to 99 becomes 3 to 5, and 4 to 2 becomes an
    // empty range at 4.
    start = std::clamp(start, 0, int(now.size()));
    end = std::clamp(end, start, int(now.size()));
    canvas_->setText(id_, now.replace(start, end - start, text).toStdString());
  }

  // Clears itself when the canvas is destroyed, which Qt's cached interface may outlive.
  QPointer<CanvasWidget> canvas_;
  std::uint64_t id_;
};

// The interface of the canvas widget itself. A child index is a position in accessNodes at the
// time of the call, so it can mean another node once that list changes; ids are what stays with a
// node.
class CanvasAccessible : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(CanvasWidget* canvas) : QAccessibleWidget(canvas, QAccessible::Client, "Rehearse") {}

  // The cast holds because canvasFactory builds this class for a CanvasWidget only.
  CanvasWidget& canvas() const { return *static_cast<CanvasWidget*>(widget()); }

  int childCount() const override { return int(canvas().accessNodes().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto& nodes = canvas().accessNodes();
    if (index < 0 || index >= int(nodes.size())) return nullptr;
    return nodeInterface(canvas(), nodes[std::size_t(index)].id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // An interface of another class gives null here and counts as no child.
    auto* node = dynamic_cast<const NodeAccessible*>(child);
    if (!node) return -1;
    const auto& nodes = canvas().accessNodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].id == node->id()) return int(i);
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Searched from the back, so where nodes overlap the later one in the list wins. Both the
    // point and rect() are in screen coordinates.
    for (int i = childCount() - 1; i >= 0; --i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    // The focus may be on something that is not an exposed node; then the widget's own answer
    // stands.
    if (canvas().accessNode(canvas().keyboardFocus())) return nodeInterface(canvas(), canvas().keyboardFocus());
    return QAccessibleWidget::focusChild();
  }

  // Gives a node the same interface on each request, so that clients keep seeing one object; a new
  // one per call would also pile up in Qt's cache.
  static QAccessibleInterface* nodeInterface(CanvasWidget& canvas, std::uint64_t id) {
    auto& ids = registry();
    auto key = std::make_pair(static_cast<const CanvasWidget*>(&canvas), id);
    // An id whose interface Qt has dropped falls through, and its entry is overwritten below.
    if (auto it = ids.find(key); it != ids.end())
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    auto* made = new NodeAccessible(canvas, id);
    ids[key] = QAccessible::registerAccessibleInterface(made);
    return made;
  }
};

// Qt offers objects of other classes here too; null lets it try its other factories.
QAccessibleInterface* canvasFactory(const QString&, QObject* object) {
  if (auto* canvas = dynamic_cast<CanvasWidget*>(object)) return new CanvasAccessible(canvas);
  return nullptr;
}

// Covers just the two states that reportAccessChanges sends as state changes.
bool sameState(const AccessNode& a, const AccessNode& b) { return a.disabled == b.disabled && a.selected == b.selected; }

}  // namespace

void installCanvasAccessibility() { QAccessible::installFactory(canvasFactory); }

// Removals go out first, then what is new or changed, and the focus last, so that a focus event
// names a node already announced. The list before must be a copy: a reference to the canvas's own
// list would show no difference.
void reportAccessChanges(CanvasWidget& canvas, const std::vector<AccessNode>& before, std::uint64_t focusBefore) {
  const auto& after = canvas.accessNodes();
  auto find = [](const std::vector<AccessNode>& in, std::uint64_t id) -> const AccessNode* {
    for (const auto& n : in)
      if (n.id == id) return &n;
    return nullptr;
  };
  for (const auto& old : before) {
    if (find(after, old.id)) continue;
    auto key = std::make_pair(static_cast<const CanvasWidget*>(&canvas), old.id);
    auto it = registry().find(key);
    // No interface was registered for this node, so there is nothing to withdraw.
    if (it == registry().end()) continue;
    if (QAccessibleInterface* gone = QAccessible::accessibleInterface(it->second)) {
      // The event needs a living interface, so it goes out before the deletion below.
      QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&event);
    }
    QAccessible::deleteAccessibleInterface(it->second);
    // Should the id come back, nodeInterface then makes a new interface for it.
    registry().erase(it);
  }
  for (const auto& now : after) {
    const AccessNode* old = find(before, now.id);
    QAccessibleInterface* iface = CanvasAccessible::nodeInterface(canvas, now.id);
    if (!old) {
      QAccessibleEvent created(iface, QAccessible::ObjectCreated);
      QAccessible::updateAccessibility(&created);
    }
    // An alert speaks when it appears or its name changes; one that merely stays is not repeated
    // at each report.
    const bool announce = now.role == AccessRole::Alert && (!old || old->name != now.name);
    if (old && old->name != now.name) {
      QAccessibleEvent renamed(iface, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&renamed);
    }
    if (announce) {
      // A message that appears says so twice: as a name change, which AT-SPI carries, and as
      // an alert, for the platforms whose bridge takes one.
      if (!old) {
        QAccessibleEvent renamed(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
      }
      QAccessibleEvent alert(iface, QAccessible::Alert);
      QAccessible::updateAccessibility(&alert);
    }
    if (old && old->value != now.value) {
      if (now.role == AccessRole::Slider) {
        QAccessibleValueChangeEvent changed(iface, double(now.current));
        QAccessible::updateAccessibility(&changed);
      } else if (!now.password) {
        // Reported as the whole text replaced from offset 0. Password fields are kept out by the
        // condition above, since this event carries the old and the new value.
        QAccessibleTextUpdateEvent changed(iface, 0, QString::fromStdString(old->value), QString::fromStdString(now.value));
        QAccessible::updateAccessibility(&changed);
      }
    }
    if (old && !sameState(*old, now)) {
      // A flag set in this event means that the state changed, not that it is on: a tab that loses
      // its selection also sets selected.
      QAccessible::State changed;
      changed.disabled = old->disabled != now.disabled;
      changed.selected = old->selected != now.selected;
      QAccessibleStateChangeEvent event(iface, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
  // A focus that moved to something without an exposed node has no interface to name, so nothing
  // is sent.
  if (canvas.keyboardFocus() != focusBefore && find(after, canvas.keyboardFocus())) {
    QAccessibleEvent focused(CanvasAccessible::nodeInterface(canvas, canvas.keyboardFocus()), QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
  }
}

// The registry is keyed by the canvas's address, so entries left behind could be found by a later
// canvas at the same address.
void forgetAccessNodes(CanvasWidget& canvas) {
  auto& ids = registry();
  for (auto it = ids.begin(); it != ids.end();) {
    if (it->first.first != &canvas) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it->second);
    // Going on from erase's return value is needed, as the erased iterator can no longer be
    // advanced.
    it = ids.erase(it);
  }
}

}  // namespace rehearse
