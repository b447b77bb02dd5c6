#pragma once
// What a web view does with a URL a page navigates to: load it, hand it to the app as a
// command (its scheme is registered on the view), or drop it. A URL of a scheme that is
// neither the web's own nor registered is dropped rather than passed to the desktop, which
// would open some other program for "open://…" on a view where "open" is not a command.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace rehearse {

// Refuse: a frame of another site inside a page of the service, which is not loaded.
enum class Navigation { Load, Command, Drop, Refuse };

// Splits the command from the raw URL text (so "close://menu?x=1" has the path "menu").
Navigation classifyNavigation(const std::string& rawUrl, const std::set<std::string>& schemes,
                              WebViewMessage& message);

// The same for a frame inside the page at pageUrl. The app takes commands from the service's
// pages only, and judges that by the page a command came from; a frame does not say who sent
// a command. So a frame inside a page of the service may hold only pages of the service (or a
// document the page makes itself: about:, data:, blob:), and every command from such a page
// comes from the service. A frame inside any other page loads as it likes: the commands of
// that page are refused whole.
Navigation classifyFrameNavigation(const std::string& rawUrl, const std::set<std::string>& schemes,
                                   WebViewMessage& message, const std::string& pageUrl,
                                   const std::function<bool(std::string_view url)>& isServicePage);

}  // namespace rehearse
