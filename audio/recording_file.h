#pragma once
// The recording files in the persistent data folder: "presentation" + session + ".mp3".
// Their whole-file reads and writes are core's (core/files.h).
#include <string>

#include "core/files.h"

namespace rehearse {

std::string recordingFileName(int session);
// What the user is told when a practice's save wrote nothing, in the app's language.
std::string unsavedRecordingText(const std::string& lang);

}  // namespace rehearse
