// The web views' own rules: the timing of show and hide, and which navigations are commands.
#include <gtest/gtest.h>

#include "runtime/qt/rules/navigation_filter.h"
#include "runtime/qt/rules/web_view_motion.h"

namespace rehearse {
namespace {

// Checks both rules with plain values. A WebViewMotion has no clock of its own: show and hide are
// told the moment they start, and pose is asked for any later moment, with this frame giving the
// distance of a slide. The navigation tests pass an address and the registered schemes, and
// compare the decision and, for a command, the message filled in.
constexpr Vec2 frame{1284, 2788};

TEST(WebViewMotion, NoFadeAndNoEdgeTakesEffectAtOnce) {
  WebViewMotion m;
  // The duration of 0.2 has no effect without a fade or an edge: the view is in place at 10, the
  // very moment of the call.
  m.show(Fade::No, Edge::None, 0.2, 10);
  EXPECT_FALSE(m.moving(10));
  WebViewPose p = m.pose(10, frame);
  EXPECT_TRUE(p.present);
  EXPECT_EQ(p.opacity, 1);
  EXPECT_EQ(p.offset, (Vec2{0, 0}));
  m.hide(Fade::No, Edge::None, 0.4, 11);
  EXPECT_FALSE(m.pose(11, frame).present);
}

TEST(WebViewMotion, SlidesAndFadesTowardsTheEdgeOverTheDuration) {
  // The view starts a whole frame away on its own edge's side, and y grows upwards: from the
  // bottom it starts at -2788.
  struct Case {
    Edge edge;
    Vec2 away;  // the offset at the start of a show
  } cases[] = {{Edge::Right, {1284, 0}}, {Edge::Bottom, {0, -2788}}, {Edge::Left, {-1284, 0}}, {Edge::Top, {0, 2788}}};
  for (const auto& c : cases) {
    WebViewMotion m;
    m.show(Fade::Yes, c.edge, 0.3, 0);
    EXPECT_TRUE(m.visible()) << "visible from the moment it was asked";
    WebViewPose start = m.pose(0, frame);
    EXPECT_TRUE(start.present);
    EXPECT_FLOAT_EQ(start.opacity, 0);
    EXPECT_EQ(start.offset, c.away);
    WebViewPose half = m.pose(0.15, frame);
    EXPECT_GT(half.opacity, 0.5f) << "eased out: more than half way at half time";
    EXPECT_LT(half.opacity, 1);
    // At the full duration the offset must be exactly zero, not merely near it, or the view would
    // rest out of place.
    EXPECT_EQ(m.pose(0.3, frame).offset, (Vec2{0, 0}));

    // Runs from 1 to 1.2, so 1.1 is half way and 1.25 is past the end. visible() answers for what
    // was last asked and turns false at once, while present stays true until the way out is over.
    m.hide(Fade::Yes, c.edge, 0.2, 1);
    EXPECT_FALSE(m.visible());
    EXPECT_TRUE(m.pose(1.1, frame).present) << "still on its way out";
    EXPECT_FALSE(m.pose(1.25, frame).present);
  }
}

TEST(WebViewMotion, HidingAViewThatWasNeverShownShowsNothing) {
  WebViewMotion m;
  // There is nothing to slide out, so even half way through the duration no view may appear.
  m.hide(Fade::Yes, Edge::Right, 0.2, 0);
  EXPECT_FALSE(m.pose(0.1, frame).present);
}

TEST(NavigationFilter, CommandsLoadsAndDroppedLinks) {
  const std::set<std::string> schemes = {"close", "signout", "opens"};
  struct Case {
    const char* url;
    Navigation expected;
  } cases[] = {
      {"close://menu?x=1", Navigation::Command},
      {"signout://", Navigation::Command},
      {"http://127.0.0.1:8787/service/menu.php", Navigation::Load},
      {"https://example.org/", Navigation::Load},
      {"about:blank", Navigation::Load},
      {"data:text/html,hi", Navigation::Load},
      // Not registered on this view: neither loaded nor handed to the desktop.
      {"open://example.org/page", Navigation::Drop},
      // Schemes compare exactly, as the handlers do.
      {"Close://menu", Navigation::Drop},
  };
  for (const auto& c : cases) {
    WebViewMessage message;
    EXPECT_EQ(classifyNavigation(c.url, schemes, message), c.expected) << c.url;
  }
}

TEST(NavigationFilter, AFrameInsideAServicePageHoldsOnlyTheServicesPages) {
  const std::string service = "http://127.0.0.1:8787/service/menu.php";
  const std::string elsewhere = "https://pages.example/course.html";
  // The slash after the port matters: without it a port such as 87870 would pass as the service's
  // own.
  auto isServicePage = [](std::string_view url) { return url.starts_with("http://127.0.0.1:8787/"); };
  // page is the document that holds the frame, url is where the frame wants to go. The same kind
  // of address is refused under one page and loaded under another.
  struct Case {
    std::string page;
    std::string url;
    Navigation expected;
  } cases[] = {
      {service, "https://evil.example/frame.html", Navigation::Refuse},
      {service, "http://127.0.0.1:9999/frame.html", Navigation::Refuse},
      {service, "file:///etc/passwd", Navigation::Refuse},
      {service, "http://127.0.0.1:8787/site/news.php", Navigation::Load},
      {service, "about:blank", Navigation::Load},
      {service, "data:text/html,hi", Navigation::Load},
      {service, "signout://", Navigation::Command},
      {service, "open://evil.example/", Navigation::Drop},
      // Commands of another site's page are refused whole, so its frames load as they like.
      {elsewhere, "https://video.example/embed/1", Navigation::Load},
      {elsewhere, "signout://", Navigation::Command},
  };
  for (const auto& c : cases) {
    WebViewMessage message;
    EXPECT_EQ(classifyFrameNavigation(c.url, {"signout"}, message, c.page, isServicePage), c.expected)
        << c.url << " in " << c.page;
  }
}

TEST(NavigationFilter, TheCommandIsSplitFromTheRawText) {
  WebViewMessage message;
  // Fatal, since the fields below mean something only once the address was taken as a command.
  ASSERT_EQ(classifyNavigation("close://menu?x=1&y=a%20b", {"close"}, message), Navigation::Command);
  EXPECT_EQ(message.scheme, "close");
  EXPECT_EQ(message.path, "menu");
  EXPECT_EQ(message.args.at("x"), "1");
  // The arguments are decoded, "a%20b" to "a b", while rawMessage keeps the address as it came.
  EXPECT_EQ(message.args.at("y"), "a b");
  EXPECT_EQ(message.rawMessage, "close://menu?x=1&y=a%20b");
}

}  // namespace
}  // namespace rehearse
