/*
 * Scripts a signed-in phone and the replies of the speaking services, then drives the scene by
 * taps until a test stands on the panel it wants. SetUp stores the session and the sign-in replies
 * before anything is launched; the catalogue, questionnaire and survey replies come from
 * scriptDocuments, which a test calls itself because no opener does. openTheModule launches the
 * app, and openModule and openVRPractice both begin with it, so the openers are alternatives, not
 * steps to run in turn. The remaining helpers read state back from the scene and its two web views
 * for the checks.
 */
#pragma once
// The public speaking module in the real main scene on the simulated phone: a signed-in user, a
// catalogue of three modules (module 2 without learning content), the two link tables, and the
// paths of the module's panels.
#include <string>

#include "engine/ui.h"
#include "engine/web_view.h"
#include "entry_fixture.h"
#include "speaking/public_speaking_events.h"

namespace rehearse::test {

inline const std::string catalogueUrl = serviceUrl("speaking.json");
inline const std::string questionnaireUrl = serviceUrl("speaking_questionnaire.php");
inline const std::string surveyUrl = serviceUrl("speaking_survey.php");
inline const std::string pagesBase = "https://pages.test/ps/";
// The same three identity values in two forms: this one continues an address that already has a
// query, such as lc.php?m=1, and identityQuery starts one. The device, token and user must match
// what SetUp stores.
inline const std::string identitySuffix = "&lang=EN&deviceid=dev-1&token=tok-1234&userid=u9";
inline const std::string identityQuery = "?lang=EN&deviceid=dev-1&token=tok-1234&userid=u9";

// Both arguments go into the JSON text unescaped, so learningContent must hold no quote or
// backslash. For m = 3 the other fields become ex.php?m=3, res.php?m=3 and video/ps3.mp4.
inline std::string speakingModule(int m, const std::string& learningContent) {
  std::string n = std::to_string(m);
  return R"({"learningContent":")" + learningContent + R"(","exercises":"ex.php?m=)" + n +
         R"(","resources":"res.php?m=)" + n + R"(","video":"video/ps)" + n + R"(.mp4"})";
}

inline std::string speakingCatalogue() {
  return R"({"baseURL":")" + pagesBase + R"(","Media_baseURL":"https://media.test/","modules":[)" +
         speakingModule(1, "lc.php?m=1") + "," + speakingModule(2, "") + "," +
         speakingModule(3, "lc.php?m=3") + "]}";
}

namespace at {
// Later paths are built from earlier ones when the program starts, so a constant has to stay below
// those it is joined from.
inline const std::string ps = "Canvas/panelPS";
inline const std::string psBack = ps + "/topBar/btnBack";
inline const std::string psLanding = ps + "/panelPSLanding";
inline const std::string psEntries = psLanding +
    "/landingScrollView/landingScrollContentView/landingScrollContentViewImage";
inline std::string psEntry(const std::string& name) { return psEntries + "/" + name; }
inline const std::string psTOC = ps + "/panelTOC";
inline std::string psModuleButton(int m) {
  return psTOC + "/TOCScrollView/TOCScrollContentView/TOCScrollContentViewImage/btnModule" +
         std::to_string(m);
}
inline const std::string psModule = ps + "/panelModule";
inline const std::string psMenu = ps + "/mainMenu";
inline std::string psTab(int i) { return psMenu + "/mainMenuButton" + std::to_string(i); }
inline const std::string psLearning = ps + "/panelLearningContent";
inline const std::string psExercise = ps + "/panelExercise";
inline const std::string psResource = ps + "/panelResource";
inline const std::string psLecture = ps + "/panelVideoLecture";
inline const std::string psLectureSurface = psLecture + "/videoLectureRawImage";
inline const std::string psLectureControls = psLecture + "/VLVideoControls";
inline const std::string psSlider = psLectureControls + "/VLSliderPlayTime";
inline const std::string psQuestionnaire = ps + "/panelQuestionnaire";
inline const std::string psSurvey = ps + "/panelSurvey";
inline const std::string psVRPractice = ps + "/panelVRPractice";
inline const std::string psForum = ps + "/panelForum";
inline const std::string psNoCatalogue = ps + "/noCatalogueMsg";
inline const std::string psPreVR = ps + "/panelPreVR";
inline const std::string psPreVRMessage = psPreVR + "/preVRMessage";
inline const std::string psStartVR = psPreVR + "/preVRBG/btnStartVR";
inline const std::string psClosePreVR = psPreVR + "/preVRBG/btnClosePreVR";
inline const std::string psStartVRGreyed = psStartVR + "/greyed";
inline const std::string psFullScreen = ps + "/FSVideo";
inline const std::string psFullScreenSurface = psFullScreen + "/FSVideoRawImage";
}  // namespace at

class SpeakingTest : public EntryTest {
 protected:
  // Only prepares the phone and the server: nothing is launched, so a test can still change a
  // reply before it calls an opener.
  void SetUp() override {
    h.device().deviceId = "dev-1";
    storeSession("tok-1234", "u9");
    h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
    h.http().replyPrefix(serviceUrl("api/userlog.php"), SimReply::ok(R"({"status_message":"ok"})"));
  }
  void scriptDocuments(const std::string& catalogue = speakingCatalogue()) {
    h.http().reply(catalogueUrl, SimReply::ok(catalogue));
    // The three addresses differ on purpose in form: two carry the schemes pops and pop, and the
    // third is plain https with a query of its own.
    h.http().reply(questionnaireUrl,
                   SimReply::ok(R"({"q1":"pops://forms.test/q1","q2":"pop://forms.test/q2",)"
                                R"("q3":"https://forms.test/q3.php?f=3"})"));
    h.http().reply(surveyUrl, SimReply::ok(R"({"s1":"https://forms.test/s1"})"));
  }
  // Signed in, on the landing panel; then the module's landing page.
  void openTheModule() {
    launch();
    settle();
    h.tap(at::speakingTile);
    settle();
  }
  // Taps, then waits out the panels' animations and the back guard.
  void tapAndWait(const std::string& path) {
    h.tap(path);
    h.advance(2.1);
  }
  // Goes by way of the table of contents, as a user does. With the default catalogue m runs from 1
  // to 3.
  void openModule(int m) {
    openTheModule();
    tapAndWait(at::psEntry("btnTOC"));
    tapAndWait(at::psModuleButton(m));
  }
  // The VR practice page open, the back guard lifted.
  void openVRPractice() {
    openTheModule();
    tapAndWait(at::psEntry("btnVRPractice"));
    // The address is set by hand, with the identity in its query, so that the view stands on the
    // practice page's landing address whatever was loaded before.
    view().setCurrentUrl(siteUrl("speaking/vr_landing.php" + identityQuery));
  }

  PublicSpeakingEvents& events() { return h.component<PublicSpeakingEvents>("EventSystem"); }
  SimWebView& view() { return h.webView("webview"); }
  SimWebView& view2() { return h.webView("webview2"); }
  std::string picture(const std::string& path) { return h.component<Image>(path).picture; }
  Rect rectOf(const std::string& path) { return h.component<RectTransform>(path).rect(); }
  // Empty when nothing was loaded, since back() on an empty list is undefined.
  std::string lastLoad() { return view().loads.empty() ? "" : view().loads.back(); }
  // Looks at the latest transition only, and is false when there was none. Edge and duration are
  // fixed here, so a slide or a fade of another length fails even if show and fade match.
  bool lastTransitionIs(SimWebView& v, bool show, Fade fade) {
    auto& t = v.transitions;
    return !t.empty() && t.back().show == show && t.back().fade == fade &&
           t.back().edge == Edge::None && t.back().duration == 0.4;
  }
};

}  // namespace rehearse::test
