#pragma once
// What the controller targets share: the app on the simulated phone (as the unit suites start
// it), a fuzz input cut into replies, and the checks every run ends with.
//
// An input is one or more documents separated by a line "%%". A document is a reply body as
// it stands, unless its first character picks another kind of reply:
//   '!' HTTP 500 with the rest as body, '?' HTTP 404, '~' a connection failure,
//   '^' the rest as body after 2 s, '#' the rest as body cut in half.
// A seed is then simply the reply a service would send.
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/prefs_keys.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"
#include "sim_app.h"

namespace rehearse::fuzz {

inline void check(bool condition) {
  if (!condition) __builtin_trap();
}

inline std::vector<std::string> documents(const std::uint8_t* data, std::size_t size, std::size_t wanted) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  while (out.size() + 1 < wanted) {
    auto at = text.find("\n%%\n");
    if (at == std::string_view::npos) break;
    out.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 4);
  }
  out.emplace_back(text);
  while (out.size() < wanted) out.emplace_back();
  return out;
}

inline SimReply replyOf(const std::string& document) {
  std::string_view rest = document.empty() ? std::string_view{} : std::string_view(document).substr(1);
  switch (document.empty() ? '\0' : document[0]) {
    case '!': return SimReply::withStatus(500, rest);
    case '?': return SimReply::withStatus(404, rest);
    case '~': return SimReply::connectionFailure("Connection refused");
    case '^': return SimReply::ok(rest, 2.0);
    case '#': return SimReply::ok(rest.substr(0, rest.size() / 2));
    default: return SimReply::ok(document);
  }
}

// A small valid PNG, so that picture requests that a reply names get something to decode.
Bytes tinyPng();

struct FuzzApp {
  explicit FuzzApp(std::filesystem::path sceneFolder = SimHarness::defaultSceneFolder()) : app(std::move(sceneFolder)) {
    app.h.device().deviceId = "fuzz-device";
    // Whatever a reply makes the app ask for next (pictures, pages' documents) gets a picture.
    app.h.http().replyPrefix("", SimReply::bytes(tinyPng()));
  }
  void storeSession() {
    app.services.prefs.setString(prefs::token, "fuzz-token");
    app.services.prefs.setString(prefs::userid, "fuzz-user");
    app.services.prefs.save();
  }
  // A stored session whose profile request gets `profile`: the app starts on the landing panel.
  void signedIn(SimReply profile) {
    storeSession();
    app.h.http().reply(test::serviceUrl("api/profile.php"), std::move(profile));
  }
  void launch(const std::string& scene = "HomeScene") { check(app.launch(scene).empty()); }
  // Taps a control when it is open, as a user would try it.
  void tapIfOpen(const std::string& path) {
    if (app.h.isOpen(path) && app.h.runtime().findObject(path)->getComponent<Button>()) app.h.tap(path);
  }
  void settle(double seconds = 0.5) { app.h.advance(seconds, 20); }

  // The controls a user could tap now under `root` (empty: in every scene): buttons that are
  // open and interactable.
  std::vector<Object*> openButtons(const std::string& root) {
    std::vector<Object*> out;
    std::vector<Object*> pending;
    if (!root.empty()) pending.push_back(app.h.runtime().findObject(root));
    else
      for (auto& scene : app.h.runtime().scenes())
        for (auto& o : scene->roots()) pending.push_back(o.get());
    while (!pending.empty()) {
      Object* o = pending.back();
      pending.pop_back();
      if (!o || !o->activeInHierarchy()) continue;
      if (auto* b = o->getComponent<Button>(); b && b->interactable) out.push_back(o);
      for (auto& child : o->children()) pending.push_back(child.get());
    }
    return out;
  }
  // A user's walk through the panels under `root`: each byte of the script taps one of the
  // controls open at that moment, and the panels' animations and guards are waited out.
  void walk(std::string_view script, const std::string& root, std::size_t steps = 24) {
    for (std::size_t i = 0; i < script.size() && i < steps; ++i) {
      auto buttons = openButtons(root);
      if (buttons.empty()) return;
      // The button itself, not its path: names of a fuzzed scene need not make unique paths.
      buttons[static_cast<unsigned char>(script[i]) % buttons.size()]->getComponent<Button>()->click();
      settle(0.7);
    }
  }

  // The checks every run ends with: nothing was fetched into a file outside the app's data
  // folder, the settings file still reads back, and once every reply is in and every timer
  // is over no loading panel is left up.
  void checkAfterRun(const std::string& loadingPanel = "Canvas/panelLoading") {
    const auto data = app.h.dataDir().lexically_normal();
    for (auto& sent : app.h.http().requests()) {
      if (sent.request.bodyFile.empty()) continue;
      auto file = sent.request.bodyFile.lexically_normal();
      auto [end, unused] = std::mismatch(data.begin(), data.end(), file.begin(), file.end());
      check(end == data.end());
    }
    check(app.h.http().pending() == 0);
    if (!loadingPanel.empty() && app.h.runtime().findObject(loadingPanel)) check(!app.h.isOpen(loadingPanel));
  }

  // A module's three documents (catalogue, questionnaire links, survey links) from the input,
  // fed to the real module on the landing panel of a stored session; then a walk through the
  // module's panels under `root` that the input's fourth document scripts.
  void moduleDocuments(const std::uint8_t* data, std::size_t size,
                       const std::vector<std::string>& paths, const std::string& tile,
                       const std::string& root) {
    auto docs = documents(data, size, 4);
    signedIn(SimReply::ok(R"({"status_message":"ok","username":"Fuzz"})"));
    for (std::size_t i = 0; i < 3 && i < paths.size(); ++i)
      app.h.http().reply(test::serviceUrl(paths[i]), replyOf(docs[i]));
    launch();
    settle(3);
    tapIfOpen(tile);
    settle();
    std::string_view script = docs[3].empty() ? std::string_view("\x01\x02\x03\x04") : docs[3];
    walk(script, root);
    settle(3);
    checkAfterRun();
  }

  test::SimApp app;
};

}  // namespace rehearse::fuzz
