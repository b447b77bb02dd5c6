#pragma once
// Showing, hiding and animating panels, as every panel controller does it. A panel that a
// scene leaves unset is simply not touched, so a scene without one of the optional panels
// still runs. Move out ends with the panel inactive (UIAnimation's contract); a panel without
// an animation is switched off at once so that the open-panel tests still hold.
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "engine/object.h"
#include "engine/ui.h"

namespace rehearse {

inline void setPanelActive(Object* panel, bool active) {
  if (panel) panel->setActive(active);
}

inline void moveIn(Object* panel) {
  if (!panel) return;
  if (auto* animation = panel->getComponent<UIAnimation>()) animation->moveIn();
}

inline void moveOut(Object* panel) {
  if (!panel) return;
  if (auto* animation = panel->getComponent<UIAnimation>())
    animation->moveOut();
  else
    panel->setActive(false);
}

// One page of a module's set, which share one place on the screen: the others move out (those
// closed already stay as they are) and the page moves in.
inline void showOnly(Object* page, std::span<Object* const> pages) {
  setPanelActive(page, true);
  for (Object* other : pages)
    if (other != page) moveOut(other);
  moveIn(page);
}

// Open: the panel and all its parents are active.
inline bool isOpen(const Object* panel) { return panel && panel->activeInHierarchy(); }

// A table from panels to what to do while each is open: the entry of the first open one,
// `otherwise` when none is.
template <class Action, std::size_t N>
Action firstOpen(const std::pair<Object*, Action> (&rows)[N], Action otherwise) {
  for (const auto& [panel, action] : rows)
    if (isOpen(panel)) return action;
  return otherwise;
}

inline void setPicture(Image* image, const std::string& path) {
  if (image) image->setPicture(path);
}

// What a module's pages say while its catalogue could not be loaded, in the module's language.
inline std::string noCatalogueText(const std::string& lang) {
  if (lang == "TC") return "課程內容未能載入。請檢查網絡連線，然後再次打開單元。";
  if (lang == "SC") return "课程内容未能加载。请检查网络连接，然后再次打开单元。";
  return "The course content could not be loaded. Check your connection and open the module again.";
}

template <class C>
Object* objectOf(C* component) {
  return component ? &component->object() : nullptr;
}

}  // namespace rehearse
