// The profile reply fed to the real landing panel of a stored session, with the pictures it
// names answered; then the panel's operations: menu, news, both module tiles and back, and
// sign-out.
#include <cstdint>

#include "fuzz_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto replies = fuzz::documents(data, size, 1);
  fuzz::FuzzApp run;
  run.signedIn(fuzz::replyOf(replies[0]));
  run.launch();
  run.settle(4);
  run.tapIfOpen("Canvas/panelLanding/topBar/btnMenu");
  run.settle();
  run.tapIfOpen("Canvas/panelLanding/topBar/btnMessage");
  run.settle();
  run.tapIfOpen("Canvas/panelLanding/interpreting");
  run.settle();
  run.tapIfOpen("Canvas/panelInterpreting/topBar/btnBack");
  run.settle();
  run.tapIfOpen("Canvas/panelLanding/publicSpeaking");
  run.settle(4);
  run.tapIfOpen("Canvas/panelLanding/btnSignOut");
  run.settle(4);
  run.checkAfterRun();
  return 0;
}
