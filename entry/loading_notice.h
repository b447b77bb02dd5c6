#pragma once
// On the shared loading panel: once the panel has stood for `noticeAfter` seconds, its label
// says that this takes longer than usual, in the UI language, so a slow or silent service
// never leaves a bare spinner. The requests have no time limit, so the panel itself still
// goes only when the step that showed it ends; the label is the scene's again the next time
// the panel opens. After `stopAfter` seconds of waiting for a page or a document (the
// StoppableWaits; a save or an upload is never one), `stopButton` offers to stop waiting.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Button;
class Text;

class LoadingNotice : public Component {
 public:
  Text* label = nullptr;
  float noticeAfter = 5;
  Button* stopButton = nullptr;
  float stopAfter = 30;

  void onStart() override;
  void onEnable() override;
  void onUpdate() override;
  double restsUntil() const override;
  // The back key pressed under the panel: it stays, and says that the app is still waiting.
  void sayStillWaiting();
  // Bound to the stop button.
  void stopWaiting();

  static void describe(ComponentTable<LoadingNotice>& t);

 private:
  std::string sceneText_;
  double openedAt_ = 0;
  bool noticeShown_ = false;
  void offerStop(bool offered);
};

// The label's text for a language code ("EN", "TC", "SC"; English for any other).
std::string slowLoadingText(const std::string& lang);
std::string stillWaitingText(const std::string& lang);
std::string stopWaitingText(const std::string& lang);

}  // namespace rehearse
