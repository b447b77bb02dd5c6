#pragma once
// The sign-in kept between runs: the stored "token" (and "userid"), which start-up reuses.
namespace rehearse {

class PrefsStore;

// A stored token of 4 or more characters is a sign-in to reuse without asking the service; a
// shorter one is what a sign-out leaves behind, not a session. Characters, not bytes: a token
// of four CJK characters is a sign-in, one of three (nine bytes) is not.
bool hasStoredSignIn(const PrefsStore& store);

}  // namespace rehearse
