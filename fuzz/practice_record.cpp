// The practice record that a VR practice page asks for, fed to the real public speaking module
// with the pre-VR panel open: the first document is the record's reply, the second the reply of
// every slide under "https://slides.fuzz/", the third picks the way the VR scene was left (its
// first byte) and a walk through the pre-VR panel (the rest, one control per byte).
// Beyond the common checks: every slide file stays a plain "slide<i>.<ext>" in the data folder,
// and the settings never ask the VR scene for more slides than the limit.
#include <cstdint>

#include "core/prefs_store.h"
#include "engine/web_view.h"
#include "fuzz_app.h"
#include "platform/limits.h"
#include "runtime/sim/sim_web_view.h"

namespace {

const char* const exits[] = {"", rehearse::prefs::PSVRExitActionIs::exit,
                             rehearse::prefs::PSVRExitActionIs::save};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto docs = fuzz::documents(data, size, 3);
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  run.signedIn(SimReply::ok(R"({"status_message":"ok","username":"Fuzz"})"));
  h.http().reply(test::serviceUrl("speaking.json"), SimReply::ok(R"({"modules":[]})"));
  h.http().replyPrefix(test::serviceUrl("api/get_speak_vr_practice_record.php"),
                       fuzz::replyOf(docs[0]));
  h.http().replyPrefix("https://slides.fuzz/", fuzz::replyOf(docs[1]));
  run.launch();
  run.settle(3);
  run.tapIfOpen("Canvas/panelLanding/publicSpeaking");
  run.settle();
  run.tapIfOpen("Canvas/panelPS/panelPSLanding/landingScrollView/landingScrollContentView/"
                "landingScrollContentViewImage/btnVRPractice");
  run.settle(2.5);
  SimWebView& view = h.webView("webview");
  view.setCurrentUrl(test::siteUrl("speaking/vr_landing.php"));
  view.sendCommand("practice://create?recordid=1");
  run.settle(3);

  std::string_view script = docs[2];
  if (!script.empty()) {
    run.app.services.prefs.setString(prefs::PSVRExitAction,
                                     exits[static_cast<unsigned char>(script[0]) % 3]);
    run.app.services.prefs.setString(prefs::PSVRQuitAction, prefs::PSVRQuitActionIs::quit);
    script.remove_prefix(1);
  }
  run.settle(3);
  run.walk(script, "Canvas/panelPS/panelPreVR", 6);
  run.settle(6);

  for (auto& entry : std::filesystem::directory_iterator(h.dataDir())) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with("slide")) continue;
    auto dot = name.find('.');
    fuzz::check(dot != std::string::npos && name.size() - dot - 1 <= 5 && name.size() - dot > 1);
  }
  PrefsStore saved(h.dataDir());
  fuzz::check(saved.getInt(prefs::noOfSlides) <= limits::practiceSlides);
  run.checkAfterRun();
  return 0;
}
