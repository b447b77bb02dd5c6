#include "runtime/qt/rules/web_view_motion.h"

#include <algorithm>

namespace rehearse {

void WebViewMotion::begin(bool show, Fade fade, Edge edge, double duration, double now) {
  from_ = target_;
  target_ = show;
  fade_ = fade;
  edge_ = edge;
  start_ = now;
  duration_ = (fade == Fade::No && edge == Edge::None) ? 0 : std::max(0.0, duration);
}

bool WebViewMotion::moving(double now) const { return duration_ > 0 && now - start_ < duration_; }

namespace {
Vec2 edgeOffset(Edge edge, Vec2 size) {
  switch (edge) {
    case Edge::Top: return {0, size.y};
    case Edge::Bottom: return {0, -size.y};
    case Edge::Left: return {-size.x, 0};
    case Edge::Right: return {size.x, 0};
    case Edge::None: break;
  }
  return {0, 0};
}
}  // namespace

WebViewPose WebViewMotion::pose(double now, Vec2 frameSize) const {
  if (!moving(now)) return {target_, 1, {0, 0}};
  float t = float(std::clamp((now - start_) / duration_, 0.0, 1.0));
  // Ease out, like the panels' own move-in and move-out.
  float eased = 1 - (1 - t) * (1 - t);
  // How far the view is from resting in its frame: 1 fully away, 0 in place.
  float away = target_ ? 1 - eased : eased;
  WebViewPose pose;
  // Hiding a view that was never shown has nothing to move out.
  pose.present = target_ || from_;
  pose.opacity = fade_ == Fade::Yes ? 1 - away : 1;
  pose.offset = edgeOffset(edge_, frameSize) * away;
  return pose;
}

}  // namespace rehearse
