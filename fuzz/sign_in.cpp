// The sign-in reply fed to the real HomeScene: the user types, taps sign-in, the reply
// arrives; then a few frames and the panel's other ways out (sign up, forgotten password)
// and, when the reply signed in, the landing panel's profile.
#include <cstdint>

#include "fuzz_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto replies = fuzz::documents(data, size, 2);
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  h.http().replyOnce(test::serviceUrl("api/login.php"), fuzz::replyOf(replies[0]));
  h.http().reply(test::serviceUrl("api/profile.php"), fuzz::replyOf(replies[1]));
  run.launch();
  run.settle();
  h.type("Canvas/panelSignIn/inputEmail", "fuzz@rehearse.test");
  h.type("Canvas/panelSignIn/inputPassword", "secret");
  run.tapIfOpen("Canvas/panelSignIn/buttonSignIn");
  run.settle(3);
  // A second try, as a user whose first one came to nothing would.
  run.tapIfOpen("Canvas/panelSignIn/buttonSignIn");
  run.tapIfOpen("Canvas/panelSignIn/buttonSignUp");
  run.tapIfOpen("Canvas/panelSignIn/buttonForgotPassword");
  run.settle(4);
  run.checkAfterRun();
  return 0;
}
