// InterpretingEvents: the module's language, its localised pictures and the one-time layout
// pass that fits the portrait design to the canvas.
#include <string>
#include <utility>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {

// Pictures that other steps set (titles, buttons) follow the next time those steps run.
void InterpretingEvents::changeLanguage(const std::string& code) {
  lang = code;
  PrefsStore& store = runtime().context<PrefsStore>();
  store.setString(prefs::language, code);
  store.save();
  setImages();
}

void InterpretingEvents::setImages() {
  const std::pair<Image*, const char*> pictures[] = {
      {toogleLanguage, "/TOCLang"},
      {scrollContentViewImage, "/interpretingModules"},
      {topBar, "/interpretingTopBar"},
      {mainMenu, "/interpretingMenu0"},
      {titleLC, "/TitleLearningContent"},
      {questionnaireContent, "/questionnaires"},
      {surveyContent, "/survey"},
      {btnQuestionnaire, "/buttons/btn_questionnaire"},
      {btnSurvey, "/buttons/btn_survey"},
      {nonVRInstruction, "/start_practice"},
      {nonVREndInstruction, "/end_practice"},
      {practiceTitle, "/interpretingPracticeTitle"},
      {titleSavedRecording, "/TitleSavedRecording"},
      {removeRecordingBG, "/removeRecording"},
      {titleForum, "/TitleForum"},
      {VLTitle, "/TitleVideoLecture"},
      {titleIntro, "/TitleIntro"},
      {titleGlossary, "/TitleGlossary"},
      {titleSTTT, "/TitleAnswers"},
      {btnSTTTx, "/buttons/btn_answer_sttt"},
      {btnAssessForm, "/buttons/btn_answer_self_assessment_form"},
      {preVRBG, "/vrviewer"},
  };
  for (auto& [image, path] : pictures) setPicture(image, lang + path);
  // The back button's picture carries its word ("Back", "返回"), so it follows the language too.
  if (btnBack) setPicture(btnBack->getComponent<Image>(), lang + "/buttons/btn_back_on");
  // The players' speed pictures are root resources named after the language.
  for (Image* speed : {VLBtnNormalSpeed, introBtnNormalSpeed})
    setPicture(speed, "btn_speed_2_on_" + lang);
  if (!noSavedRecordingMsg) return;
  if (lang == "EN")
    noSavedRecordingMsg->text = "There is no recording for this exercise";
  else if (lang == "TC")
    noSavedRecordingMsg->text = "這個練習未有錄音";
  else if (lang == "SC")
    noSavedRecordingMsg->text = "这个练习未有录音";
}

namespace {

RectTransform* rectOf(Component* component) {
  return component ? component->getComponent<RectTransform>() : nullptr;
}
RectTransform* rectOf(Object* object) {
  return object ? object->getComponent<RectTransform>() : nullptr;
}

void scaleSizeAndY(RectTransform* rect, float w) {
  if (!rect) return;
  scaleSize(*rect, w);
  scaleY(*rect, w);
}

// A scroll view below a title reaches down to the bottom of the canvas, or to `bottomGap`
// above it, whatever the canvas's height.
void fitScrollView(RectTransform* view, float w, float canvasHeight, float bottomGap) {
  if (!view) return;
  scaleY(*view, w);
  view->sizeDelta = {view->sizeDelta.x * w, canvasHeight + view->anchoredPosition.y - bottomGap};
}

// The scroll content is as large as the (scaled) picture or panel it carries.
void fitContent(RectTransform* content, RectTransform* carried, float w) {
  if (!carried) return;
  scaleSize(*carried, w);
  if (content) content->sizeDelta = carried->sizeDelta;
}

}  // namespace

// Runs once, at the first GUI pass in portrait: the design is for 1284 x 2788 pixels.
void InterpretingEvents::setUI() {
  if (canvas) {
    float w = widthFactor(*canvas);
    float h = heightFactor(*canvas);
    float H = float(canvas->pixelHeight);
    for (RectTransform* rect : {rectOf(topBar), rectOf(btnBack), rectOf(mainMenu)})
      scaleSizeAndY(rect, w);
    for (Object* button :
         {mainMenuButton1, mainMenuButton2, mainMenuButton3, mainMenuButton4, mainMenuButton5}) {
      RectTransform* rect = rectOf(button);
      if (!rect) continue;
      scaleSize(*rect, w);
      rect->anchoredPosition = {rect->anchoredPosition.x * w, rect->anchoredPosition.y * h};
    }
    scaleSizeAndY(rectOf(toogleLanguage), w);

    fitScrollView(scrollView, w, H, 0);
    fitContent(scrollContentView, rectOf(scrollContentViewImage), w);

    RectTransform* menu = rectOf(mainMenu);
    float menuGap = (menu ? menu->sizeDelta.y : 0) - 5;
    scaleSizeAndY(rectOf(moduleTitle), w);
    fitScrollView(moduleScrollView, w, H, menuGap);
    fitContent(moduleScrollContentView, rectOf(moduleScrollContentViewImage), w);

    scaleSizeAndY(rectOf(practiceTitle), w);
    scaleSizeAndY(rectOf(practiceModuleTitle), w);
    fitScrollView(practiceScrollView, w, H, menuGap);
    fitContent(practiceScrollContentView, rectOf(panelPracticeIcons), w);
    // The saved-recording cells copy this rectangle the moment their list opens, before any
    // layout step of the list itself could scale it.
    scaleSizeAndY(cellRefRect, w);
  }
  UIIsSet = true;
}

}  // namespace rehearse
