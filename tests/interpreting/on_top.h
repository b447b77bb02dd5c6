#pragma once
// Whether a user can see an object: the window's own walk of the UI (what it paints, in the
// order it paints it) must reach the object, place it inside the screen, and paint nothing
// over any part of it afterwards; and no web view, which lies over the whole UI, may cover it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui.h"
#include "runtime/qt/rules/ui_frame.h"
#include "runtime/sim/harness.h"

namespace rehearse::test {

inline bool overlaps(const Rect& a, const Rect& b) {
  return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x) &&
         std::min(a.y + a.height, b.y + b.height) > std::max(a.y, b.y);
}

inline bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

inline bool within(const Object* o, const Object& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

inline ::testing::AssertionResult onTopAndOnScreen(SimHarness& h, const std::string& path) {
  Object& target = h.object(path);
  UiFrame frame = UiFrame::collect(h.runtime(), nullptr);
  auto own = std::find_if(frame.items.begin(), frame.items.end(),
                          [&](const UiDrawItem& item) { return item.object == &target; });
  if (own == frame.items.end()) return ::testing::AssertionFailure() << path << " is not drawn";
  Rect screen = h.component<Canvas>("Canvas").rect();
  if (!inside(own->rect, screen)) return ::testing::AssertionFailure() << path << " is off the screen";
  for (auto item = own + 1; item != frame.items.end(); ++item) {
    bool visible = item->alpha * item->color.a > 0 || item->kind == UiDrawItem::Kind::Text;
    if (!within(item->object, target) && visible && overlaps(item->rect, own->rect))
      return ::testing::AssertionFailure() << item->object->path() << " is drawn over " << path;
  }
  for (const char* name : {"webview", "webview2"}) {
    SimWebView* view = h.webViews().view(name);
    if (view && view->visible() && !view->frames.empty() && overlaps(view->frames.back(), own->rect))
      return ::testing::AssertionFailure() << "the web view " << name << " covers " << path;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rehearse::test
