#pragma once

#include <string>
#include <string_view>

namespace rehearse::service {

enum class Lang { EN, TC, SC };

// "TC" and "SC" select the Chinese texts; anything else reads as English.
Lang langFrom(std::string_view code);
std::string_view langCode(Lang lang);

// Every text that comes from a user or a request goes through this before it joins a page.
std::string escapeHtml(std::string_view text);

// Where every page finds the one stylesheet they share, and the sheet itself.
inline constexpr std::string_view kStylesheetPath = "/service/pages.css";
std::string_view pageStylesheet();

// A small page for the in-app web views: viewport for phones, the shared stylesheet, no
// scripts unless the caller passes one.
std::string htmlPage(Lang lang, std::string_view title, std::string_view body,
                     std::string_view script = {});

// A localised text of the pages by key; the key itself if there is none.
std::string_view text(std::string_view key, Lang lang);

}  // namespace rehearse::service
