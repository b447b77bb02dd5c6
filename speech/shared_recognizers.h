#pragma once
// One loaded recogniser for every speech-to-text component that asks for the same model, as
// long as they do not transcribe at the same time. A VR scene runs over the main scene, and
// each scene's component would otherwise load a model of its own: some 94 MB and 0.2 s each
// for the en-us model. A recogniser here holds a loaded one from its load() or stream start to
// its stream's end, then leaves it for the next; two streams at once get one each.
//
//   PocketsphinxRecognizerFactory speech;
//   SharedSpeechRecognizers shared(speech);
//   platform.speech = &shared;
#include <memory>

#include "platform/speech_recognizer.h"

namespace rehearse {

class SharedSpeechRecognizers final : public SpeechRecognizerFactory {
 public:
  // `factory` makes the recognisers that are shared; it outlives this and every recogniser
  // made here.
  explicit SharedSpeechRecognizers(SpeechRecognizerFactory& factory);

  std::unique_ptr<SpeechRecognizer> create() override;
  RecognizerThread thread() const override;

  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

}  // namespace rehearse
