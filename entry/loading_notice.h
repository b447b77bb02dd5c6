#pragma once
// On the shared loading panel: once the panel has stood for `noticeAfter` seconds, its label
// says that this takes longer than usual, in the UI language, so a slow or silent service
// never leaves a bare spinner. The requests have no time limit, so the panel itself still
// goes only when the step that showed it ends; the label is the scene's again the next time
// the panel opens.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Text;

class LoadingNotice : public Component {
 public:
  Text* label = nullptr;
  float noticeAfter = 5;

  void onStart() override;
  void onEnable() override;
  void onUpdate() override;
  // The back key pressed under the panel: it stays, and says that the app is still waiting.
  void sayStillWaiting();

  static void describe(ComponentTable<LoadingNotice>& t);

 private:
  std::string sceneText_;
  double openedAt_ = 0;
  bool noticeShown_ = false;
};

// The label's text for a language code ("EN", "TC", "SC"; English for any other).
std::string slowLoadingText(const std::string& lang);
std::string stillWaitingText(const std::string& lang);

}  // namespace rehearse
