#include "entry/loading_notice.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/runtime.h"
#include "engine/ui.h"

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

void LoadingNotice::sayStillWaiting() {
  if (label) label->text = stillWaitingText(runtime().context<PrefsStore>().getString(prefs::language));
}

void LoadingNotice::onStart() {
  if (label) sceneText_ = label->text;
}

void LoadingNotice::onEnable() {
  openedAt_ = runtime().time();
  noticeShown_ = false;
  if (label && !sceneText_.empty()) label->text = sceneText_;
}

void LoadingNotice::onUpdate() {
  if (noticeShown_ || !label || runtime().time() - openedAt_ < noticeAfter) return;
  label->text = slowLoadingText(runtime().context<PrefsStore>().getString(prefs::language));
  noticeShown_ = true;
}

void LoadingNotice::describe(ComponentTable<LoadingNotice>& t) {
  t.field("label", &LoadingNotice::label).field("noticeAfter", &LoadingNotice::noticeAfter);
}

}  // namespace rehearse
