#pragma once
// The canvas as Qt's accessibility sees it: one child interface per node that ui_access.h
// exposes, with its role, name, state and rectangle, and actions that do what a tap, typing
// or a drag does. On Linux Qt carries them to AT-SPI. After each frame the changes go out as
// the usual events: a node that appears or goes (a panel opening is its nodes appearing, and
// the keyboard's focus moving into it), a name, a value, a state, the focus. A message
// (AccessRole::Alert) has the alert role and says it changed with a name change, which
// AT-SPI reports and screen readers speak for alerts; Qt 6.4's AT-SPI bridge drops
// QAccessible::Alert itself, which goes out too for the bridges that take it.
#include <cstdint>
#include <vector>

namespace rehearse {

class CanvasWidget;
struct AccessNode;

// Once, before the first window: Qt then asks for the canvas's interface here.
void installCanvasAccessibility();
// What changed between the nodes before and the canvas's nodes now.
void reportAccessChanges(CanvasWidget& canvas, const std::vector<AccessNode>& before, std::uint64_t focusBefore);
// The canvas's node interfaces go (the canvas is detached).
void forgetAccessNodes(CanvasWidget& canvas);

}  // namespace rehearse
