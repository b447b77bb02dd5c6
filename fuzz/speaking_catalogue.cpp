// The public speaking module's three documents (catalogue, questionnaire links, survey links)
// fed to the real module on the landing panel of a stored session; then a walk through the
// module's panels that the fourth document of the input scripts, one control per byte.
#include <cstdint>

#include "fuzz_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto docs = fuzz::documents(data, size, 4);
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  run.signedIn(SimReply::ok(R"({"status_message":"ok","username":"Fuzz"})"));
  h.http().reply(test::serviceUrl("speaking.json"), fuzz::replyOf(docs[0]));
  h.http().reply(test::serviceUrl("speaking_questionnaire.php"), fuzz::replyOf(docs[1]));
  h.http().reply(test::serviceUrl("speaking_survey.php"), fuzz::replyOf(docs[2]));
  run.launch();
  run.settle(3);
  run.tapIfOpen("Canvas/panelLanding/publicSpeaking");
  run.settle();
  run.walk(docs[3].empty() ? std::string_view("\x01\x02\x03\x04") : std::string_view(docs[3]),
           "Canvas/panelPS");
  run.settle(3);
  run.checkAfterRun();
  return 0;
}
