/*
 * Turns a UI frame into a flat list of nodes with role, name, value and visible rectangle, as a
 * screen reader needs them. accessNodes() takes the controls from the frame's targets, then the
 * texts and pictures outside controls from its draw items, sorts them into reading order and names
 * fields by the text above them. Names come from texts or from a table of picture labels, in which
 * one label may describe a grid of cells. gazeNode() makes a similar node for what the VR pointer
 * rests on, and nextFocus() steps through the finished list by id.
 */
#include "runtime/qt/rules/ui_access.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "vr/camera_pointer.h"
#include "runtime/qt/rules/pointer_router.h"
#include "runtime/qt/rules/ui_frame.h"

namespace rehearse {

namespace {

// Empty parts are kept, as they hold their place in a grid: "a||b" split by "|" gives "a", "" and
// "b", and an empty text gives one empty part. by must not be empty, or the search would never
// move on.
std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + by.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<Rect> overlap(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that only touch do not overlap. Spans 0 to 10 and 6 to 16 leave 6 to 10, a width of
  // 4.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

const Object& rootOf(const Object& o) {
  const Object* r = &o;
  while (r->parent()) r = r->parent();
  return *r;
}

Vec2 middle(Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The part of a node on the screen: inside its canvas and its scroll view; none when it is
// wholly off the screen, scrolled away or faded out.
std::optional<Rect> visiblePart(const Object& object, Rect rect, const std::optional<Rect>& clip) {
  // An opacity of a hundredth or less counts as faded out. The rectangle of the topmost parent
  // stands for the screen in the next step.
  if (uiAlpha(object) <= 0.01f) return std::nullopt;
  std::optional<Rect> r = overlap(rect, nodeRect(rootOf(object)));
  if (r && clip) r = overlap(*r, *clip);
  return r;
}

// The object itself counts too. accessNodes() uses this to keep a button's words from being listed
// a second time beside the button they name.
bool insideControl(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    if (enabledOn<Button>(*o) || enabledOn<InputField>(*o) || enabledOn<Slider>(*o)) return true;
  return false;
}

const std::string* labelOf(const Object& object, const PictureLabels& labels) {
  auto* image = enabledOn<Image>(object);
  // The table describes the picture named in the scene, so an image that has been assigned a
  // texture gets no label from it.
  if (!image || image->picture.empty() || image->assignedTexture()) return nullptr;
  return labels.find(image->picture);
}

// Goes depth first, a parent before its children, and leaves out an inactive object with all below
// it. On one object a non-empty text goes before the picture's label.
void collectTexts(const Object& object, const PictureLabels& labels, std::vector<std::string>& out) {
  if (!object.activeSelf()) return;
  if (auto* text = enabledOn<Text>(object); text && !text->text.empty()) out.push_back(text->text);
  else if (auto* label = labelOf(object, labels)) out.push_back(spokenLabel(*label));
  for (auto& child : object.children()) collectTexts(*child, labels, out);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += " ";
    out += p;
  }
  return out;
}

// A control laid over one cell of its picture's grid (the rows of a list, the tabs of a bar)
// is named by that cell.
bool nameFromCell(AccessNode& node, const Object& control, const PictureLabels& labels) {
  for (const Object* o = control.parent(); o; o = o->parent()) {
    const std::string* label = labelOf(*o, labels);
    // Parents without an enabled image are passed over; the first one that has an image decides,
    // and the search goes no higher.
    if (!enabledOn<Image>(*o)) continue;
    if (!label) return false;
    auto cells = labelCells(*label);
    if (cells.size() < 2) return false;
    Rect picture = nodeRect(*o);
    Vec2 at = middle(nodeRect(control));
    float fx = picture.width > 0 ? (at.x - picture.x) / picture.width : 0;
    // Rows count from the top while y points up, so the fraction is taken from the upper edge. In
    // a picture from y 0 to 300, a control with its middle at 250 gives 50 / 300, about 0.17,
    // which is the first of three rows.
    float fy = picture.height > 0 ? (picture.y + picture.height - at.y) / picture.height : 0;
    for (const auto& cell : cells) {
      float x0 = float(cell.column) / float(cell.columns), y0 = float(cell.row) / float(cell.rows);
      // Both borders belong to the cell, so a middle exactly between two cells goes to the one
      // listed first.
      if (fx < x0 || fx > x0 + 1.0f / float(cell.columns) || fy < y0 || fy > y0 + 1.0f / float(cell.rows)) continue;
      node.name = cell.text;
      node.selected = cell.highlighted;
      // With at least two cells, one row and one column cannot both hold. A single row makes tabs,
      // a single column makes list rows, and in a larger grid the control stays a button.
      bool oneRow = cells.front().rows == 1, oneColumn = std::all_of(cells.begin(), cells.end(), [](const LabelCell& c) {
        return c.columns == 1;
      });
      if (node.role == AccessRole::Button && oneRow) node.role = AccessRole::Tab;
      else if (node.role == AccessRole::Button && oneColumn) node.role = AccessRole::ListRow;
      return true;
    }
    return false;
  }
  return false;
}

std::string number(float v) {
  char buffer[32];
  // Four significant digits, whatever the locale: 0.123456 becomes "0.1235". to_chars writes no
  // terminating zero, so the string is built from the range.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 4);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

AccessNode controlNode(Component& control, Rect visible, const PictureLabels& labels) {
  Object& object = control.object();
  AccessNode node;
  node.object = &object;
  node.control = &control;
  node.id = control.serial();
  node.rect = visible;
  if (auto* button = dynamic_cast<Button*>(&control)) {
    node.role = AccessRole::Button;
    node.disabled = !button->interactable;
    // The button's own picture label goes first, then the cell it lies over, and last the words on
    // and inside it.
    if (const std::string* label = labelOf(object, labels)) node.name = spokenLabel(*label);
    else if (!nameFromCell(node, object, labels)) {
      std::vector<std::string> texts;
      for (auto& child : object.children()) collectTexts(*child, labels, texts);
      if (auto* text = enabledOn<Text>(object)) texts.insert(texts.begin(), text->text);
      node.name = joined(texts);
    }
  } else if (auto* input = dynamic_cast<InputField*>(&control)) {
    node.role = AccessRole::TextField;
    node.disabled = !input->interactable;
    node.password = input->password;
    // The text of a password field never enters the node; the password flag is all that tells of
    // it.
    if (!input->password) node.value = input->text;
    node.name = input->placeholder;  // until a label above it is found
  } else if (auto* slider = dynamic_cast<Slider*>(&control)) {
    node.role = AccessRole::Slider;
    node.disabled = !slider->interactable;
    node.minimum = slider->minValue;
    node.maximum = slider->maxValue;
    node.current = slider->value;
    node.value = number(slider->value);
    std::vector<std::string> texts;
    for (auto& child : object.children()) collectTexts(*child, labels, texts);
    // Like a field's placeholder, this name is replaced when nameFieldsByTheirLabels() finds a
    // text above.
    node.name = joined(texts);
  }
  return node;
}

// Is any target drawn after the item (so over it) under the point?
bool coveredAfter(const UiFrame& frame, std::size_t itemIndex, const Object& object, Vec2 point) {
  // order and itemIndex count along the same drawing sequence. Draw items that are no target do
  // not cover, nor does a target whose clip leaves the point out.
  for (const auto& target : frame.targets)
    if (target.order > itemIndex && target.object != &object && target.rect.contains(point) &&
        (!target.clip || target.clip->contains(point)))
      return true;
  return false;
}

float top(const Rect& r) { return r.y + r.height; }

// Rows from the top: a node starts a new row unless its middle lies within the height of the
// row's first node; each row left to right.
void sortReadingOrder(std::vector<AccessNode>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const AccessNode& a, const AccessNode& b) { return top(a.rect) > top(b.rect); });
  std::vector<AccessNode> out;
  out.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size();) {
    // Only the row's first node sets its limit, so a row cannot creep downwards. If that node
    // spans y 80 to 100, a middle at 85 joins the row and one at 75 starts the next. The reference
    // must not be read after the sort below, which may put another node in this place.
    const Rect& first = nodes[i].rect;
    std::size_t j = i + 1;
    while (j < nodes.size() && middle(nodes[j].rect).y >= first.y) ++j;
    std::stable_sort(nodes.begin() + std::ptrdiff_t(i), nodes.begin() + std::ptrdiff_t(j),
                     [](const AccessNode& a, const AccessNode& b) { return a.rect.x < b.rect.x; });
    for (; i < j; ++i) out.push_back(std::move(nodes[i]));
  }
  nodes = std::move(out);
}

// A field is named by the text that labels it: the static text just above it, over the same
// columns, no further away than the field is tall.
void nameFieldsByTheirLabels(std::vector<AccessNode>& nodes) {
  for (auto& field : nodes) {
    if (field.role != AccessRole::TextField && field.role != AccessRole::Slider) continue;
    const AccessNode* best = nullptr;
    for (const auto& text : nodes) {
      if (text.role != AccessRole::StaticText) continue;
      // For a field from y 100 to 140, a text with its lower edge at 150 has a gap of 10 and fits;
      // at 185 the gap of 45 exceeds the height of 40. An overlap of up to one unit is accepted.
      float gap = text.rect.y - top(field.rect);
      bool columns = text.rect.x < field.rect.x + field.rect.width && field.rect.x < text.rect.x + text.rect.width;
      if (gap < -1 || gap > field.rect.height || !columns) continue;
      // Among the texts that fit, the lowest is the nearest to the field.
      if (!best || text.rect.y < best->rect.y) best = &text;
    }
    if (best) field.name = best->name;
  }
}

}  // namespace

// Each line holds a picture path, a tab and a label. Empty lines, lines starting with '#', and
// lines without a tab, a path or a label are skipped. Only the first tab divides, and a carriage
// return at the end is dropped.
PictureLabels PictureLabels::parse(const std::string& table) {
  PictureLabels labels;
  for (const std::string& line : split(table, "\n")) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::string label = line.substr(tab + 1);
    if (!label.empty() && label.back() == '\r') label.pop_back();
    if (!label.empty()) labels.add(line.substr(0, tab), std::move(label));
  }
  return labels;
}

const std::string* PictureLabels::find(const std::string& path) const {
  auto it = labels_.find(path);
  return it == labels_.end() ? nullptr : &it->second;
}

std::vector<LabelCell> labelCells(const std::string& label) {
  std::vector<LabelCell> cells;
  // The separator is the two characters backslash and n, since a label takes one line of the
  // table. "A|*B\nC" gives A and a highlighted B in a row of two columns, then C in a row of one;
  // columns are counted for each row on its own.
  auto rows = split(label, "\\n");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto columns = split(rows[r], "|");
    for (std::size_t c = 0; c < columns.size(); ++c) {
      LabelCell cell{columns[c], false, int(r), int(c), int(rows.size()), int(columns.size())};
      // The marks of how a cell is drawn, in the generator's order: highlighted, heading, a text line.
      for (char mark : {'*', '#', '_'}) {
        // Each mark is taken off at most once and in this order: "*#Title" becomes "Title", but
        // "#*Title" keeps its star.
        if (cell.text.empty() || cell.text[0] != mark) continue;
        if (mark == '*') cell.highlighted = true;
        cell.text.erase(0, 1);
      }
      // "@name words": an icon drawn before the words, which alone are read.
      if (!cell.text.empty() && cell.text[0] == '@') {
        auto space = cell.text.find(' ');
        // "@gear Settings" leaves "Settings"; "@gear" alone leaves an empty cell, which
        // spokenLabel() passes over.
        cell.text = space == std::string::npos ? std::string() : cell.text.substr(space + 1);
      }
      cells.push_back(std::move(cell));
    }
  }
  return cells;
}

std::string spokenLabel(const std::string& label) {
  std::string out;
  for (const auto& cell : labelCells(label)) {
    if (cell.text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += cell.text;
  }
  return out;
}

const char* accessRoleName(AccessRole role) {
  switch (role) {
    case AccessRole::Button: return "button";
    case AccessRole::TextField: return "text field";
    case AccessRole::Slider: return "slider";
    case AccessRole::Tab: return "tab";
    case AccessRole::ListRow: return "list row";
    case AccessRole::StaticText: return "static text";
    case AccessRole::Image: return "image";
    case AccessRole::Alert: return "alert";
  }
  return "";
}

std::string gazeTargetName(const Object& gazed, const PictureLabels& labels) {
  // A button's words are drawn a little in front of it, as its child or as its neighbour.
  constexpr float within = 0.5f;
  const Vec3 at = localToWorld(gazed).t;
  const TextMesh* nearest = nullptr;
  // Distances are compared squared, so the limit is 0.25 and no root is needed. Texts further away
  // than half a unit are never taken.
  float best = within * within;
  auto consider = [&](const Object& o) {
    auto* text = enabledOn<TextMesh>(o);
    if (!text || text->text.empty() || !o.activeInHierarchy()) return;
    Vec3 d = localToWorld(o).t - at;
    float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    // At equal distance the later one wins, so a child's text at the very same place goes before
    // the object's own.
    if (distance <= best) {
      best = distance;
      nearest = text;
    }
  };
  consider(gazed);
  for (auto& child : gazed.children()) consider(*child);
  if (gazed.parent())
    for (auto& sibling : gazed.parent()->children()) consider(*sibling);
  if (nearest) {
    std::string words = nearest->text;
    std::replace(words.begin(), words.end(), '\n', ' ');
    return words;
  }
  // Only when no text is near does the label of the surface's picture serve as the name.
  if (auto* mesh = enabledOn<MeshRenderer>(gazed))
    if (const std::string* label = labels.find(mesh->material.picture)) return spokenLabel(*label);
  return {};
}

std::optional<AccessNode> gazeNode(Runtime& runtime, const PictureLabels& labels, Rect screen) {
  auto pointers = runtime.openComponentsOf<CameraPointer>();
  if (pointers.empty()) return std::nullopt;
  Object* gazed = pointers.front()->gazedAtObject();
  std::string name = gazed ? gazeTargetName(*gazed, labels) : std::string();
  if (name.empty()) return std::nullopt;
  AccessNode node;
  node.role = AccessRole::Alert;
  node.name = std::move(name);
  node.object = gazed;
  // The id is the pointer's, so it stays the same while the gaze moves on and the name and object
  // change. The rectangle is a tenth of the screen each way: 450 to 550 on a width of 1000.
  node.id = pointers.front()->serial();
  // The pointer is the middle of the view.
  node.rect = {screen.x + screen.width * 0.45f, screen.y + screen.height * 0.45f, screen.width * 0.1f,
               screen.height * 0.1f};
  return node;
}

bool isAnnouncement(const Object& textObject) {
  static const char* const words[] = {"message", "msg", "problem", "loading", "outboxrow", "notice"};
  // The text's own name and those of its parents are searched in lower case for any of the words,
  // so a text anywhere below "panelMessage" is an announcement.
  for (const Object* o = &textObject; o; o = o->parent()) {
    std::string name = o->name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : words)
      if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

std::vector<AccessNode> accessNodes(const UiFrame& frame, const PictureLabels& labels) {
  std::vector<AccessNode> nodes;
  for (const auto& target : frame.targets) {
    Component* control = controlAbove(target.object);
    // A target inside a control resolves to the control above it and is skipped here; the node
    // comes from the object that carries the control.
    if (!control || &control->object() != target.object) continue;
    auto visible = visiblePart(*target.object, target.rect, target.clip);
    // Exposed where a tap at its middle would reach it.
    if (!visible || controlAbove(frame.hit(middle(*visible))) != control) continue;
    nodes.push_back(controlNode(*control, *visible, labels));
  }
  for (std::size_t i = 0; i < frame.items.size(); ++i) {
    const UiDrawItem& item = frame.items[i];
    if (!item.object || insideControl(*item.object)) continue;
    AccessNode node;
    node.object = item.object;
    node.id = item.object->components().empty() ? 0 : item.object->components().front()->serial();
    if (item.kind == UiDrawItem::Kind::Text && !item.text.empty()) {
      node.role = isAnnouncement(*item.object) ? AccessRole::Alert : AccessRole::StaticText;
      node.name = item.text;
    } else if (item.kind == UiDrawItem::Kind::Image) {
      const std::string* label = labelOf(*item.object, labels);
      // A picture whose cells are controls is read through them.
      if (!label || item.object->getComponentInChildren<Button>() != nullptr) continue;
      node.role = AccessRole::Image;
      node.name = spokenLabel(*label);
      if (node.name.empty()) continue;
    } else {
      continue;
    }
    auto visible = visiblePart(*item.object, item.rect, item.clip);
    // The point tested is the middle of the visible part: an item from x 0 to 100 clipped to 60 to
    // 100 is tested at 80. i serves as its place in the drawing order.
    if (!visible || coveredAfter(frame, i, *item.object, middle(*visible))) continue;
    node.rect = *visible;
    nodes.push_back(std::move(node));
  }
  sortReadingOrder(nodes);
  nameFieldsByTheirLabels(nodes);
  return nodes;
}

// Works with ids, not positions, so the list may be rebuilt between two calls. Returns 0 when
// nothing can take the focus.
std::uint64_t nextFocus(const std::vector<AccessNode>& nodes, std::uint64_t current, bool forward) {
  std::vector<std::uint64_t> order;
  for (const auto& n : nodes)
    if (n.focusable()) order.push_back(n.id);
  if (order.empty()) return 0;
  auto at = std::find(order.begin(), order.end(), current);
  // When the current id is not in the list, the walk starts at the first node, or at the last when
  // going backwards.
  if (at == order.end()) return forward ? order.front() : order.back();
  std::size_t i = std::size_t(at - order.begin());
  // The size is added before 1 is taken off because the index is unsigned: from 0 in a list of 3,
  // going back gives (0 + 3 - 1) % 3 = 2, the last node.
  return forward ? order[(i + 1) % order.size()] : order[(i + order.size() - 1) % order.size()];
}

}  // namespace rehearse
