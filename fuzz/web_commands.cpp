// URL-scheme commands delivered to both web views of the real HomeScene, signed in on the
// landing panel. Each line of the input is one message from a page:
//   first byte: bit 0 picks the view (main or secondary), bit 1 makes the page that sends it
//   one of another site, bit 2 delivers the rest as a message made field by field (scheme,
//   path, then "name=value" arguments and the raw text, separated by tabs) instead of a URL
//   that the desktop runtime's own rule splits;
//   the rest: the URL (or the fields).
// Downloads are answered; every file the app fetches or offers must stay in its downloads
// folder, and the settings must survive whatever the pages ask.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/downloads.h"
#include "fuzz_app.h"
#include "runtime/qt/rules/navigation_filter.h"

namespace {

using namespace rehearse;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  while (true) {
    auto at = text.find(separator);
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

WebViewMessage fieldByField(std::string_view text) {
  auto parts = split(text, '\t');
  WebViewMessage m;
  m.scheme = std::string(parts[0]);
  if (parts.size() > 1) m.path = std::string(parts[1]);
  for (std::size_t i = 2; i + 1 < parts.size(); ++i) {
    auto equals = parts[i].find('=');
    m.args[std::string(parts[i].substr(0, equals))] =
        equals == std::string_view::npos ? "" : std::string(parts[i].substr(equals + 1));
  }
  m.rawMessage = parts.size() > 2 ? std::string(parts.back()) : m.scheme + "://" + m.path;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  run.signedIn(SimReply::ok(R"({"status_message":"ok","username":"Fuzz"})"));
  run.launch();
  run.settle(2);

  auto lines = split(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
  for (std::size_t i = 0; i < lines.size() && i < 16; ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    const auto how = static_cast<unsigned char>(line[0]);
    line.remove_prefix(1);
    SimWebView* view = h.webViews().view(how & 1 ? "webview2" : "webview");
    if (!view) break;  // the scene was started afresh and has not made its views yet
    view->setCurrentUrl(how & 2 ? "https://elsewhere.test/page" : test::serviceUrl("menu.php?lang=EN"));
    if (how & 4) {
      view->deliver(fieldByField(line));
    } else {
      WebViewMessage message;
      std::set<std::string> schemes(view->schemes.begin(), view->schemes.end());
      if (classifyNavigation(std::string(line), schemes, message) == Navigation::Command) view->deliver(message);
    }
    run.settle(0.6);
  }
  run.settle(2);

  const auto downloads = downloadsFolder(h.dataDir());
  for (auto& shared : h.shareSheet().shared) fuzz::check(shared.file.parent_path() == downloads);
  run.checkAfterRun();
  fuzz::check(PrefsStore(h.dataDir()).getString(prefs::userid) == "fuzz-user");
  return 0;
}
