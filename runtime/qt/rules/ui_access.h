#pragma once
// The UI as a screen reader and a keyboard see it: the visible nodes of one UI frame with a
// role, a name, a state and a rectangle, in reading order. The canvas paints its own nodes,
// so nothing else knows that a picture says "Sign in" or that three buttons over a picture
// of three rows are the rows of a list: the words come from the picture table (each
// picture's label, in the language of its path), or from the texts inside a control.
//
// A node is exposed only where it can be seen and reached: on the screen, not faded out, and
// on top at its middle (a panel over it hides it, as it would take a tap there). Built fresh
// from each frame, like the frame itself.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace rehearse {

class Component;
class Object;
class Runtime;
struct UiFrame;

// The label of each picture, by picture path. A label of cells ("\n" between rows, "|"
// between the cells of a row, "*" before the highlighted cell, "#" before a heading, "_"
// before a line of text, "@icon " before the words for an icon drawn with them) is drawn as a
// grid.
class PictureLabels {
 public:
  // Lines of "path<TAB>label"; "#" starts a comment line. Pictures without a label are left out.
  static PictureLabels parse(const std::string& table);
  void add(std::string path, std::string label) { labels_[std::move(path)] = std::move(label); }
  const std::string* find(const std::string& path) const;

 private:
  std::map<std::string, std::string> labels_;
};

// One cell of a label's grid, its rectangle as fractions of the picture (y down from the top).
struct LabelCell {
  std::string text;
  bool highlighted = false;
  int row = 0, column = 0;
  int rows = 1, columns = 1;
};
std::vector<LabelCell> labelCells(const std::string& label);
// A label as one line to read out: the cells joined by ", ".
std::string spokenLabel(const std::string& label);

enum class AccessRole { Button, TextField, Slider, Tab, ListRow, StaticText, Image, Alert };
const char* accessRoleName(AccessRole role);

struct AccessNode {
  AccessRole role = AccessRole::StaticText;
  std::string name;
  std::string value;   // a text field's text (never a password's), a slider's value
  Rect rect;           // canvas units, origin bottom left, y up; the visible part
  Object* object = nullptr;
  // The control a press, a value or the focus goes to (Button, InputField or Slider); null
  // for a text or a picture.
  Component* control = nullptr;
  std::uint64_t id = 0;  // the serial of the control, or of the node's first component
  bool disabled = false;
  bool selected = false;  // the highlighted cell of a tab bar or a list
  bool password = false;
  float minimum = 0, maximum = 0, current = 0;  // sliders

  bool focusable() const { return control && !disabled; }
  bool operator==(const AccessNode&) const = default;
};

// The exposed nodes of the frame in reading order: rows from the top, each row left to right.
std::vector<AccessNode> accessNodes(const UiFrame& frame, const PictureLabels& labels);

// The focusable node after (or before) the one with id `current`, wrapping round; the first
// (or last) when `current` is not among them; 0 when none can take the focus.
std::uint64_t nextFocus(const std::vector<AccessNode>& nodes, std::uint64_t current, bool forward);

// In a VR room, what the gaze pointer rests on, for a screen reader: an announcement named by
// the words on the target (the nearest 3D text on it, inside it or beside it, or its
// picture's label), with the pointer's id so that each new target is a name change. None
// when no pointer is open or the target has no words.
std::optional<AccessNode> gazeNode(Runtime& runtime, const PictureLabels& labels, Rect screen);
// The words of a gazed object, as above; empty when it has none.
std::string gazeTargetName(const Object& gazed, const PictureLabels& labels);

// Texts that say something happened (an error, "Not sent…", "Still waiting…"): a screen reader
// is told when one appears or changes. Named by the scene: an object whose name ends in
// "message", "Message", "notice" or "Notice", or a "title" of a problem panel.
bool isAnnouncement(const Object& textObject);

}  // namespace rehearse
