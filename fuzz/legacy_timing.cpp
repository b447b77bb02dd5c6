// The legacy practice server's timing list fed to the real legacy practice scene: the practice
// is started and runs for twenty seconds of the voice track (pausing, recording and saving each
// segment the list names), with a walk through the scene's controls that the second document
// of the input scripts.
#include <cstdint>
#include <memory>

#include "fuzz_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto docs = fuzz::documents(data, size, 2);
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  auto track = std::make_shared<AudioClip>();
  track->frequency = 8000;
  track->samples.assign(20 * 8000, 0.0f);
  h.resources().clips["audio/legacyVoice"] = track;
  h.microphone().source.assign(4 * 44100, 0.1f);
  h.http().reply("http://legacy.test/practiceScene.php", fuzz::replyOf(docs[0]));
  run.launch("LegacyPracticeScene");
  run.settle();
  run.tapIfOpen("Canvas/startPracticeButton");
  run.settle(12);
  run.walk(docs[1], "Canvas", 8);
  run.settle(8);
  run.checkAfterRun("");
  return 0;
}
