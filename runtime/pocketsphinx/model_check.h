#pragma once
// Checks a model's files before the decoder reads them. The decoder's loaders end the
// whole process on some malformed files instead of returning an error, so what can be
// checked cheaply (each file present, the acoustic model's definition file recognisable)
// is checked here, with a message that names the file.
#include "platform/speech_recognizer.h"

namespace rehearse {

RecognizerFailure checkModelFiles(const SpeechModel& model);

}  // namespace rehearse
