// InterpretingEvents: the questionnaire and survey panels with their links, and the documents
// the module hands to the share sheet. Every download goes through the one download-and-share
// step that the web-view shell uses too.
#include <string>

#include "core/activity_log.h"
#include "core/downloads.h"
#include "core/url_rules.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/web_view.h"
#include "ui_kit/panels.h"
#include "ui_kit/web_pages.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {
namespace {

// Items 5 and 6 of a level's block.
constexpr int stttItem = 5;
// Used as the offset given to exerciseItem, just as goMainGlossary passes 3 and goAnswers passes
// 4.
constexpr int assessFormItem = 6;

}  // namespace

void InterpretingEvents::goQuestionnaire() {
  showOnly(panelQuestionnaire);
  // Back does nothing for the next 0.6 s; after that it leads to the module's home through
  // backToModuleHome.
  armBackGuard();
}

void InterpretingEvents::goSurvey() {
  showOnly(panelSurvey);
  armBackGuard();
}

void InterpretingEvents::questionnaireLinkTapped(const std::string& field) {
  openLink(questionnaireJson, field);
}

void InterpretingEvents::surveyLinkTapped(const std::string& field) { openLink(surveyJson, field); }

// The table may still be absent, because a tap can come before its document has loaded; it is
// passed on as it is.
void InterpretingEvents::openLink(const Json& table, const std::string& field) {
  openTableLink(table, field, *runtime().platform().browser, webview, fullscreenWebviewRefRect,
                identity());
}

void InterpretingEvents::goGlossary() {
  // goExample sets currentExample, so after example 2 this fetches the item "glossary2". It also
  // disables the button when that item is empty.
  start(downloadFileAndShare(*this, panelLoading,
                             mediaUrlOf(moduleItem("glossary" + std::to_string(currentExample)))));
}

void InterpretingEvents::goSTTT() {
  start(downloadFileAndShare(*this, panelLoading,
                             mediaUrlOf(moduleItem("STTT" + std::to_string(currentExample)))));
}

void InterpretingEvents::downloadSTTT() {
  std::string url = mediaUrlOf(exerciseItem(stttItem));
  log::info("STTT " + url);
  // The download and the log entry run as separate steps, so the entry records the tap and not a
  // finished download.
  start(downloadFileAndShare(*this, panelLoading, url));
  // With the initial selection, exerciseTag gives "ex1_elementary".
  start(activityLog(*this, panelLoading, {std::string(activity::interpreting), currentModule,
                                          exerciseTag(), "download_sttt"}));
}

void InterpretingEvents::downloadAssessForm() {
  std::string url = mediaUrlOf(exerciseItem(assessFormItem));
  log::info("Assess Form " + url);
  start(downloadFileAndShare(*this, panelLoading, url));
  // Apart from the item fetched, only this action name tells the entry from that of downloadSTTT.
  start(activityLog(*this, panelLoading, {std::string(activity::interpreting), currentModule,
                                          exerciseTag(), "download_selfaccessmentform"}));
}

}  // namespace rehearse
