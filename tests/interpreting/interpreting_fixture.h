#pragma once
// The interpreting module in the real main scene on the simulated phone: a signed-in user, a
// small catalogue of three modules whose every item names where it comes from, and the paths
// of the module's panels.
#include <cctype>
#include <string>
#include <vector>

#include "audio/wav_to_mp3.h"
#include "engine/audio_source.h"
#include "entry_fixture.h"
#include "interpreting/interpreting_events.h"

namespace rehearse::test {

inline const std::string catalogueUrl = serviceUrl("interpreting_new.json");
inline const std::string questionnaireUrl = serviceUrl("interpreting_questionnaire.php");
inline const std::string surveyUrl = serviceUrl("interpreting_survey.php");
inline const std::string pagesBase = "https://pages.test/course/";
inline const std::string identitySuffix = "&lang=EN&deviceid=dev-1&token=tok-1234&userid=u9";
// After a path without a query of its own.
inline const std::string identityQuery = "?lang=EN&deviceid=dev-1&token=tok-1234&userid=u9";

// "m2-ex3-12" for element 12 of exercise 3 of module 2; `length` elements.
inline std::string exerciseArray(int module, int ex, int length = 15) {
  std::string out = "[";
  for (int i = 0; i < length; ++i) {
    std::string tag =
        "m" + std::to_string(module) + "-ex" + std::to_string(ex) + "-" + std::to_string(i);
    out += (i ? ",\"" : "\"") + tag + "\"";
  }
  return out + "]";
}

// Module 1 has every page; module 2 lacks its second example, glossary 2 and STTT 1; module 3
// has no learning content.
inline std::string moduleJson(int m, const std::string& learningContent,
                              const std::string& example2, const std::string& glossary2,
                              const std::string& sttt1) {
  std::string n = std::to_string(m);
  return R"({"learningContent":")" + learningContent + R"(","example1":"page.php?m)" + n +
         R"(-example1",)" + R"("example2":")" + example2 + R"(","glossary1":"docs/m)" + n +
         R"(-glossary1.pdf","glossary2":")" + glossary2 + R"(","STTT1":")" + sttt1 +
         R"(","STTT2":"docs/m)" + n + R"(-sttt2.pdf","video":"video/m)" + n + R"(.mp4","ex1":)" +
         exerciseArray(m, 1) + R"(,"ex2":)" + exerciseArray(m, 2) + R"(,"ex3":)" +
         exerciseArray(m, 3) + "}";
}

inline std::string sampleCatalogue() {
  return R"({"baseURL":")" + pagesBase + R"(","Media_baseURL":"https://media.test/","modules":[)" +
         moduleJson(1, "page.php?m1-content", "page.php?m1-example2", "docs/m1-glossary2.pdf",
                    "docs/m1-sttt1.pdf") +
         "," + moduleJson(2, "page.php?m2-content", "", "", "") + "," +
         moduleJson(3, "", "page.php?m3-example2", "", "") + "]}";
}

// A recording as the app saves one: seconds of a quiet tone at 64 kbps.
inline Bytes mp3Of(double seconds) {
  AudioClip clip{"tone", 1, 44100, std::vector<float>(std::size_t(seconds * 44100), 0.1f)};
  auto bytes = WavToMp3::ConvertWavToMp3(clip, 64);
  return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
}

namespace at {
inline const std::string root = "Canvas/panelInterpreting";
inline const std::string back = root + "/topBar/btnBack";
inline const std::string topBarPicture = root + "/topBar";
inline const std::string toc = root + "/panelTOC";
inline const std::string languageSelector = toc + "/toogleLanguage";
inline const std::string moduleList = toc + "/scrollView/scrollContentView/scrollContentViewImage";
inline std::string moduleButton(int m) { return moduleList + "/btnModule" + std::to_string(m); }
inline const std::string module = root + "/panelModule";
inline const std::string moduleTitle = module + "/moduleTitle";
inline const std::string moduleIcons =
    module + "/moduleScrollView/moduleScrollContentView/moduleScrollContentViewImage";
inline const std::string noCatalogue = module + "/noCatalogueMsg";
inline const std::string menu = root + "/mainMenu";
inline std::string bottomMenu(int i) { return menu + "/mainMenuButton" + std::to_string(i); }
inline const std::string learning = root + "/panelLearningContent";
inline const std::string example1 = learning + "/btnExample1";
inline const std::string example2 = learning + "/btnExample2";
inline const std::string glossary2 = learning + "/btnGlossary2";
inline const std::string sttt = learning + "/btnSTTT";
inline const std::string learningBorder = learning + "/LCWebviewBorder";
inline const std::string learningRect = learningBorder + "/LCWebviewRefRect";
inline const std::string exampleBorder = learning + "/exampleWebviewBorder";
inline const std::string exampleRect = exampleBorder + "/exampleWebviewRefRect";
inline const std::string forum = root + "/panelForum";
inline const std::string forumRect = forum + "/forumWebviewRefRect";
inline const std::string practice = root + "/panelPractice";
inline const std::string practiceIcons =
    practice + "/practiceScrollView/practiceScrollContentView/panelPracticeIcons";
inline const std::string answers = practice + "/panelAnswers";
inline const std::string glossary = practice + "/panelGlossary";
// A practice icon, or one of the exercise and level buttons above them.
inline std::string icon(const std::string& name) {
  bool choice = name.starts_with("btnEx") || name == "btnElementary" || name == "btnAdvanced";
  return choice ? practice + "/practiceChoice/" + name : practiceIcons + "/" + name;
}
inline const std::string lecture = root + "/panelVideoLecture";
inline const std::string lectureSurface = lecture + "/videoLectureRawImage";
inline const std::string lectureControls = lecture + "/VLVideoControls";
inline const std::string lectureSlider = lectureControls + "/VLSliderPlayTime";
inline const std::string intro = practice + "/panelIntro";
inline const std::string introControls = intro + "/introVideoControls";
inline const std::string introSlider = introControls + "/introSliderPlayTime";
inline const std::string fullScreen = root + "/FSVideo";
inline const std::string fullScreenSurface = fullScreen + "/FSVideoRawImage";
inline const std::string savedList =
    practice + "/practiceScrollView/practiceScrollContentView/panelSavedRecording";
inline const std::string noRecording = savedList + "/noSavedRecordingMsg";
inline const std::string cellRect = savedList + "/cellRefRect";
inline const std::string removeOverlay = practice + "/panelRemoveRecording";
inline const std::string preVR = root + "/panelPreVR";
}  // namespace at

// A parameterised case's name as GoogleTest takes it: its letters and digits.
template <class Info>
std::string caseNameOf(const Info& info) {
  std::string name;
  for (char ch : info.param.name)
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
}

class InterpretingTest : public EntryTest {
 protected:
  void SetUp() override {
    h.device().deviceId = "dev-1";
    storeSession("tok-1234", "u9");
    h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
  }
  void scriptDocuments(const std::string& catalogue = sampleCatalogue()) {
    h.http().reply(catalogueUrl, SimReply::ok(catalogue));
    h.http().reply(questionnaireUrl, SimReply::ok(R"({"q1":"pops://forms.test/q1"})"));
    h.http().reply(surveyUrl, SimReply::ok(R"({"s1":"pops://forms.test/s1"})"));
  }
  // Signed in, on the landing panel, the catalogue in; then the module's table of contents.
  void openTheModule() {
    launch();
    settle();
    h.tap(at::interpretingTile);
    settle();
  }
  // Taps, then waits out the panels' animations and the back guard.
  void tapAndWait(const std::string& path) {
    h.tap(path);
    h.advance(0.7);
  }

  InterpretingEvents& events() { return h.component<InterpretingEvents>("EventSystem"); }
  SimWebView& view() { return h.webView("webview"); }
  std::string picture(const std::string& path) { return h.component<Image>(path).picture; }
  Rect rectOf(const std::string& path) { return h.component<RectTransform>(path).rect(); }
  bool buttonEnabled(const std::string& path) { return h.component<Button>(path).enabled(); }
  std::string lastLoad() { return view().loads.empty() ? "" : view().loads.back(); }
  // Module `m` open with its home and bottom menu, the back guard lifted.
  void openModule(int m) {
    openTheModule();
    tapAndWait(at::moduleButton(m));
  }
  // As openModule, on a canvas of another size from the first frame on.
  void openModuleOnACanvasOf(float width, float height, int m) {
    ASSERT_EQ(h.load("HomeScene"), "");
    auto& canvas = h.component<Canvas>("Canvas");
    canvas.pixelWidth = int(width);
    canvas.pixelHeight = int(height);
    h.frame();
    h.frame();
    settle();
    h.tap(at::interpretingTile);
    settle();
    tapAndWait(at::moduleButton(m));
  }
  bool hiddenAtOnceLast() {
    auto& t = view().transitions;
    return !t.empty() && !t.back().show && t.back().fade == Fade::No &&
           t.back().edge == Edge::None && t.back().duration == 0.4;
  }
};

}  // namespace rehearse::test
