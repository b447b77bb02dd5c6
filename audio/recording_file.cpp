/*
 * Builds the file name of a session's recording and picks the save-failure text by exact language
 * code, falling back to English.
 */
#include "audio/recording_file.h"

namespace rehearse {

std::string recordingFileName(int session) { return "presentation" + std::to_string(session) + ".mp3"; }

std::string unsavedRecordingText(const std::string& lang) {
  if (lang == "TC") return "未能儲存錄音，錄音沒有上載。";
  if (lang == "SC") return "未能保存录音，录音没有上传。";
  return "The recording could not be saved, so it was not uploaded.";
}

}  // namespace rehearse
