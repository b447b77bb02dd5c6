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
  std::string_view htmlLang = lang == Lang::TC ? "zh-Hant" : lang == Lang::SC ? "zh-Hans" : "en";
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"";
  page += htmlLang;
  page +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  page += escapeHtml(title);
  page +=
      "</title>\n<style>\n"
      "body{font-family:sans-serif;margin:0;padding:1em;line-height:1.5;color:#222;background:#fff}\n"
      "h1{font-size:1.4em}a{color:#0b57d0}ul.menu{list-style:none;padding:0}\n"
      "ul.menu li{border-bottom:1px solid #ddd}ul.menu a{display:block;padding:.8em 0}\n"
      ".post{border:1px solid #ddd;border-radius:6px;padding:.6em;margin:.6em 0}\n"
      "label{display:block;margin:.6em 0 .2em}input,select,button{font-size:1em;padding:.4em}\n"
      ".error{color:#b00020}.meta{color:#666;font-size:.9em}\n"
      "</style>\n</head>\n<body>\n<h1>";
  page += escapeHtml(title);
  page += "</h1>\n";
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
