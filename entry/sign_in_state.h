#pragma once
// The sign-in kept between runs: the stored "token" (and "userid"). Start-up reuses it, both
// ways of signing out (the landing panel and a page's "signout" command) forget it.
namespace rehearse {

class PrefsStore;

// A stored token of 4 or more characters is a sign-in to reuse without asking the service; a
// shorter one is what a sign-out leaves behind, not a session. Characters, not bytes: a token
// of four CJK characters is a sign-in, one of three (nine bytes) is not.
bool hasStoredSignIn(const PrefsStore& store);

// Clears the token and saves at once. The user id stays for the next sign-in to overwrite.
void forgetStoredSignIn(PrefsStore& store);

}  // namespace rehearse
