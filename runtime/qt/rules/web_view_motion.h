#pragma once
// How a web view moves while it is shown or hidden: a slide from or towards an edge and a
// fade, over the duration the app asked for. Kept apart from the Qt view so that the timing
// rules are plain arithmetic.
//
// A transition with neither fade nor edge changes nothing a person could see during its
// duration, so it takes effect at once. visible() reports the state the app asked for from
// the moment it asked, as the app's own bookkeeping expects.
#include "platform/geometry.h"
#include "platform/web_view.h"

namespace rehearse {

struct WebViewPose {
  bool present = false;  // the view is on screen at all
  float opacity = 1;     // from the fade only
  Vec2 offset;           // canvas units from the view's frame, y up
};

class WebViewMotion {
 public:
  void show(Fade fade, Edge edge, double duration, double now) { begin(true, fade, edge, duration, now); }
  void hide(Fade fade, Edge edge, double duration, double now) { begin(false, fade, edge, duration, now); }
  bool visible() const { return target_; }
  bool moving(double now) const;
  // The pose for a view whose frame has this size.
  WebViewPose pose(double now, Vec2 frameSize) const;

 private:
  void begin(bool show, Fade fade, Edge edge, double duration, double now);

  bool target_ = false;
  bool from_ = false;  // presence before the current transition
  Fade fade_ = Fade::No;
  Edge edge_ = Edge::None;
  double start_ = 0;
  double duration_ = 0;
};

}  // namespace rehearse
