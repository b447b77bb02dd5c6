#pragma once
// What a web view does with a URL a page navigates to: load it, hand it to the app as a
// command (its scheme is registered on the view), or drop it. A URL of a scheme that is
// neither the web's own nor registered is dropped rather than passed to the desktop, which
// would open some other program for "open://…" on a view where "open" is not a command.
#include <set>
#include <string>

#include "platform/web_view.h"

namespace rehearse {

enum class Navigation { Load, Command, Drop };

// Splits the command from the raw URL text (so "close://menu?x=1" has the path "menu").
Navigation classifyNavigation(const std::string& rawUrl, const std::set<std::string>& schemes,
                              WebViewMessage& message);

}  // namespace rehearse
