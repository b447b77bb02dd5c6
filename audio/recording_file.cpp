#include "audio/recording_file.h"

namespace rehearse {

std::string recordingFileName(int session) { return "presentation" + std::to_string(session) + ".mp3"; }

}  // namespace rehearse
