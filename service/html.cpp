/*
 * Builds the HTML pages as strings, with helpers for language codes and escaping. htmlPage puts
 * the pieces together in document order and escapes only the title.
 */
#include "service/html.h"

namespace rehearse::service {

Lang langFrom(std::string_view code) {
  if (code == "TC") return Lang::TC;
  if (code == "SC") return Lang::SC;
  return Lang::EN;
}

std::string_view langCode(Lang lang) {
  switch (lang) {
    case Lang::TC:
      return "TC";
    case Lang::SC:
      return "SC";
    default:
      return "EN";
  }
}

// Call it once per text: the ampersand is escaped too, so "&lt;" would become "&amp;lt;". Both
// quote characters are covered, so the result also fits inside a quoted attribute.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string htmlPage(Lang lang, std::string_view title, std::string_view body,
                     std::string_view script) {
  // The lang attribute needs standard language tags, so the codes TC and SC are not used here.
  std::string_view htmlLang = lang == Lang::TC ? "zh-Hant" : lang == Lang::SC ? "zh-Hans" : "en";
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"";
  page += htmlLang;
  page +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  page += escapeHtml(title);
  page +=
      "</title>\n<link rel=\"stylesheet\" href=\"";
  page += kStylesheetPath;
  page += "\">\n</head>\n<body>\n<h1>";
  page += escapeHtml(title);
  page += "</h1>\n";
  // body and script join the page as they are, so the caller must already have escaped any outside
  // text in them.
  page += body;
  if (!script.empty()) {
    page += "\n<script>\n";
    page += script;
    page += "\n</script>";
  }
  page += "\n</body>\n</html>\n";
  return page;
}

}  // namespace rehearse::service
