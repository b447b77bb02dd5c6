/*
 * Watches how long the loading panel has stood and changes what it offers. onEnable restarts the
 * clock and resets the label and button; onUpdate compares the time stood with two thresholds, and
 * restsUntil gives the next of them as the time to wake. With the defaults, a panel opened at 100
 * shows the slow notice at 105 and may offer the stop button from 130.
 */
#include "entry/loading_notice.h"

#include <algorithm>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/stoppable_waits.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/panels.h"

namespace rehearse {

std::string slowLoadingText(const std::string& lang) {
  if (lang == "TC") return "仍在等待，這比平常需時更長。";
  if (lang == "SC") return "仍在等待，这比平常需时更长。";
  return "Still waiting: this is taking longer than usual.";
}

std::string stillWaitingText(const std::string& lang) {
  if (lang == "TC") return "仍在等待…";
  if (lang == "SC") return "仍在等待…";
  return "Still waiting…";
}

// The scene's own label is the English one.
std::string loadingText(const std::string& lang, const std::string& english) {
  if (lang == "TC") return "載入中…";
  if (lang == "SC") return "加载中…";
  return english;
}

std::string stopWaitingText(const std::string& lang) {
  if (lang == "TC") return "停止等待";
  if (lang == "SC") return "停止等待";
  return "Stop waiting";
}

void LoadingNotice::sayStillWaiting() {
  if (label) label->text = stillWaitingText(runtime().context<PrefsStore>().getString(prefs::language));
}

void LoadingNotice::onStart() {
  // Kept because later texts overwrite the label, and the English wording exists nowhere else.
  if (label) sceneText_ = label->text;
}

void LoadingNotice::onEnable() {
  openedAt_ = runtime().time();
  noticeShown_ = false;
  // An empty sceneText_ means that the label was blank or has not been read yet; writing it back
  // would wipe the label.
  if (label && !sceneText_.empty())
    label->text = loadingText(runtime().context<PrefsStore>().getString(prefs::language), sceneText_);
  offerStop(false);
}

void LoadingNotice::onUpdate() {
  double stood = runtime().time() - openedAt_;
  auto* waits = runtime().findContext<StoppableWaits>();
  bool stoppable = waits && stood >= stopAfter && waits->any();
  // Acts only on a change, and in both directions: the button is also withdrawn when the last
  // stoppable wait ends.
  if (stopButton && stoppable != isOpen(&stopButton->object())) offerStop(stoppable);
  // The notice is written once per opening, so a later text from sayStillWaiting stays, while an
  // earlier one is replaced when the notice falls due.
  if (noticeShown_ || !label || stood < noticeAfter) return;
  label->text = slowLoadingText(runtime().context<PrefsStore>().getString(prefs::language));
  noticeShown_ = true;
}

// Due when the slow notice or the stop offer would show; the offer's waits come and go with
// replies and requests, which wake the loop themselves.
double LoadingNotice::restsUntil() const {
  double until = noticeShown_ || !label ? restsForGood : openedAt_ + noticeAfter;
  auto* waits = runtime().findContext<StoppableWaits>();
  if (stopButton && !isOpen(&stopButton->object()) && waits && waits->any())
    until = std::min(until, openedAt_ + stopAfter);
  return until;
}

void LoadingNotice::offerStop(bool offered) {
  if (!stopButton) return;
  stopButton->object().setActive(offered);
  if (auto* text = stopButton->object().getComponentInChildren<Text>(); text && offered)
    text->text = stopWaitingText(runtime().context<PrefsStore>().getString(prefs::language));
}

void LoadingNotice::stopWaiting() {
  if (auto* waits = runtime().findContext<StoppableWaits>()) waits->stopAll();
  // The clock is not restarted, so if a new stoppable wait appears while the panel still stands,
  // onUpdate offers the button again without another full delay.
  offerStop(false);
}

void LoadingNotice::describe(ComponentTable<LoadingNotice>& t) {
  t.field("label", &LoadingNotice::label)
      .field("noticeAfter", &LoadingNotice::noticeAfter)
      .field("stopButton", &LoadingNotice::stopButton)
      .field("stopAfter", &LoadingNotice::stopAfter)
      .op("stopWaiting", &LoadingNotice::stopWaiting);
}

}  // namespace rehearse
