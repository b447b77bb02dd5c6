/*
 * Judges and clears the stored sign-in by its token alone, and keeps no state outside the
 * PrefsStore passed in.
 */
#include "entry/sign_in_state.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/utf8.h"

namespace rehearse {
namespace {
constexpr std::size_t minimumTokenLength = 4;
}  // namespace

bool hasStoredSignIn(const PrefsStore& store) {
  return utf8Length(store.getString(prefs::token)) >= minimumTokenLength;
}

void forgetStoredSignIn(PrefsStore& store) {
  store.setString(prefs::token, "");
  store.save();
}

}  // namespace rehearse
