#pragma once
// What the interpreting practice says when it cannot start, in the module's language ("EN",
// "TC", "SC"; English for any other).
#include <string>

namespace rehearse {

inline std::string videoProblemText(const std::string& lang) {
  if (lang == "TC") return "影片未能載入。請檢查網絡連線，然後再試。";
  if (lang == "SC") return "视频未能加载。请检查网络连接，然后再试。";
  return "The video could not be loaded. Check your connection and try again.";
}

inline std::string microphoneProblemText(const std::string& lang) {
  if (lang == "TC") return "無法使用麥克風，所以不能錄音。請連接麥克風，或允許本應用程式使用麥克風，然後再試。";
  if (lang == "SC") return "无法使用麦克风，所以不能录音。请连接麦克风，或允许本应用使用麦克风，然后再试。";
  return "No microphone can be used, so nothing would be recorded. Connect one, or allow the app "
         "to use the microphone, then try again.";
}

inline std::string retryText(const std::string& lang) {
  if (lang == "TC") return "再試";
  if (lang == "SC") return "再试";
  return "Try again";
}

inline std::string cancelText(const std::string& lang) {
  if (lang == "TC") return "取消";
  if (lang == "SC") return "取消";
  return "Cancel";
}

}  // namespace rehearse
