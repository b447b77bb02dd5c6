#pragma once
// The phone's back key (Escape on the desktop). As on Android, it does what the topmost
// panel's own Back or Close control does: the scene lists those controls once, and the one
// drawn last among those open is pressed, exactly as a tap would press it. A full-screen page
// closes as its own close link would. While the loading panel stands a request is out, so the
// key does nothing but say that the app is still waiting: a save or an upload under it is
// never dropped. With no control open (the landing panel, the sign-in form) the app goes to
// the background. The key acts only on the scene loaded last, so a VR scene over the panels
// keeps it to itself.
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Button;
class HomeEvents;
class LoadingNotice;

class BackKey : public Component {
 public:
  std::vector<Button*> controls;
  LoadingNotice* loading = nullptr;
  HomeEvents* home = nullptr;

  void onUpdate() override;
  // A key press wakes the app's loop by itself.
  double restsUntil() const override { return restsForGood; }
  // What the key does, also for tests that press it without a keyboard.
  void back();

  static void describe(ComponentTable<BackKey>& t);
};

// The open control drawn last, or none: later siblings and children are drawn over earlier ones.
Button* topmostOpen(const std::vector<Button*>& controls);

}  // namespace rehearse
