// PublicSpeakingEvents: the practice record that the VR practice page created, its slides
// fetched into the data folder for the VR scene, and what the VR scene leaves behind when it is
// left. Everything the VR scene needs travels through the settings store and the slide files.
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <string>

#include "audio/recording_file.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "core/service_document.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/web_view.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "platform/device.h"
#include "platform/limits.h"
#include "speaking/public_speaking_events.h"

namespace rehearse {
namespace {

constexpr double saveHandOverDelay = 0.5;
constexpr double webviewFade = 0.4;
constexpr float dimmedOpacity = 0.5f;
constexpr int secondsPerMinute = 60;

const std::string unusableRecordText =
    "The practice could not be prepared. Check your connection and create it again.";

PrefsStore& storeOf(const Component& c) { return c.runtime().context<PrefsStore>(); }

// The extension names the slide files in the app's own folder: 1 to 5 letters or digits, so
// that no record can reach outside the folder or over the app's files ("../x", "json/../..").
bool usableExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 5) return false;
  for (unsigned char c : extension)
    if (!std::isalnum(c)) return false;
  return true;
}

// "esttime": minutes, whole or with a fraction, as a number or in a string, from 1 to the
// limit; rounded to whole seconds. Nothing for anything else.
std::optional<int> plannedSeconds(const Json& esttime) {
  double minutes = 0;
  if (esttime.isNumber()) {
    minutes = esttime.number();
  } else {
    std::string text = esttime.string();
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes,
                                        std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  }
  if (!(minutes >= 1 && minutes <= limits::practiceMinutes)) return {};
  return int(std::lround(minutes * secondsPerMinute));
}

std::string slideFileName(int index, const std::string& extension) {
  return "slide" + std::to_string(index) + "." + extension;
}

// "slide" + index + "." + an extension a record may name.
bool isSlideFileName(const std::string& name) {
  std::size_t dot = name.find('.');
  if (!name.starts_with("slide") || dot == std::string::npos || dot == 5) return false;
  for (std::size_t i = 5; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return usableExtension(name.substr(dot + 1));
}

// The room reads whatever slide files it finds: an earlier practice's must not pass for this
// one's, whether this one's failed or has another extension.
void removeSlideFiles(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!isSlideFileName(entry.path().filename().string())) continue;
    std::error_code removal;
    std::filesystem::remove(entry.path(), removal);
    if (removal)
      log::error("The earlier slide " + entry.path().string() + " could not be removed: " + removal.message());
  }
}

std::string missingSlidesText(int missing, int all) {
  return std::to_string(missing) + " of " + std::to_string(all) +
         " slides could not be downloaded. Check your connection and create the practice again.";
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------

// A practice created again before the last one is ready replaces it: what the earlier one's
// requests bring later is dropped, so an old slide can never land over a new one of its index.
Step<> PublicSpeakingEvents::requestPracticeRecord() {
  int run = ++practiceRun;
  forgetEarlierPractice();
  auto& service = runtime().context<ServiceClient>();
  // The id comes from a page: encoded, it stays one query value.
  std::string url = service.config().ServiceBaseUrl +
                    "api/get_speak_vr_practice_record.php?recordid=" + percentEncode(VRPracticeID);
  auto json = co_await getDocument(service, panelLoading, withIdentity(url, identity()));
  if (run != practiceRun) co_return;
  if (!json) {
    showPreVRMessage(unusableRecordText);
    co_return;
  }
  setPanelActive(panelLoading, true);
  VRPracticeJson = std::move(*json);
  log::info("VRP" + VRPracticeJson.text());

  Json gallery = VRPracticeJson["galleries"][0];
  std::string extension = gallery["extension"].string();
  if (!storeHandOff(gallery)) {
    setPanelActive(panelLoading, false);
    showPreVRMessage(unusableRecordText);
    co_return;
  }
  setStartUsable(true);
  std::string basePath = VRPracticeJson["resourcesBaseURL"].string() + gallery["path"].string();
  noOfFilesDownloaded = 0;
  noOfFilesMissing = 0;
  for (int index = 0; index < noOfFilesToDownload; ++index)
    start(downloadFiles(basePath, index, extension, run));
}

// Until this practice's record is in, the room cannot be entered and nothing it saves could be
// filed under the earlier record.
void PublicSpeakingEvents::forgetEarlierPractice() {
  setStartUsable(false);
  PrefsStore& store = storeOf(*this);
  store.setInt(prefs::PSVRID, 0);
  store.save();
  removeSlideFiles(runtime().platform().device->persistentDataPath());
}

void PublicSpeakingEvents::setStartUsable(bool usable) {
  if (btnStartVR) btnStartVR->interactable = usable;
  setPanelActive(startVRGreyed, !usable);
}

// A record the VR scene could not use writes nothing: the scene would otherwise start with
// settings that do not match its slides.
bool PublicSpeakingEvents::storeHandOff(const Json& gallery) {
  Json pages = gallery["numberOfPages"];
  Json id = gallery["ID"];
  std::string extension = gallery["extension"].string();
  std::optional<int> seconds = plannedSeconds(gallery["esttime"]);
  std::string why;
  if (!gallery.exists())
    why = "has no gallery";
  else if (!id.isNumber() || id.integer() <= 0)
    why = "has no record id";
  else if (!pages.isNumber() || pages.integer() <= 0)
    why = "has no number of pages";
  else if (pages.integer() > limits::practiceSlides)
    why = "asks for more than " + std::to_string(limits::practiceSlides) + " slides";
  else if (!usableExtension(extension))
    why = "has an extension that cannot name a slide file";
  else if (!seconds)
    why = "plans a talk (esttime " + gallery["esttime"].text() + ") not of 1 to " +
          std::to_string(limits::practiceMinutes) + " minutes";
  if (!why.empty()) {
    log::error("The practice record " + VRPracticeID + " " + why + "; nothing is downloaded");
    return false;
  }
  noOfFilesToDownload = pages.integer();
  PrefsStore& store = storeOf(*this);
  store.setInt(prefs::noOfSlides, noOfFilesToDownload);
  store.setString(prefs::PSVRScene, gallery["scene"].string());
  store.setInt(prefs::recordLength, *seconds / secondsPerMinute);
  store.setInt(prefs::recordSeconds, *seconds);
  store.setInt(prefs::PSVRID, id.integer());
  store.save();
  return true;
}

// ---- the slides ----------------------------------------------------------------------------

// Any reply is written, as the service sent it; only a picture counts as a slide. The file is
// replaced whole, so a failed write never leaves half a slide of this practice.
Step<> PublicSpeakingEvents::downloadFiles(std::string basePath, int index, std::string extension,
                                           int run) {
  std::string url = basePath + std::to_string(index) + "." + extension;
  log::info("URL " + url);
  Reply reply = co_await runtime().context<ServiceClient>().getImage(url);
  if (run != practiceRun) {
    log::info("A slide of an earlier practice is dropped: " + url);
    co_return;
  }
  if (reply.outcome == RequestOutcome::connectionFailure) {
    logFailure(reply);
    ++noOfFilesMissing;
    slideEnded();
    co_return;
  }
  auto file = runtime().platform().device->persistentDataPath() / slideFileName(index, extension);
  std::string error;
  if (!writeFileReplacing(file, reply.body, &error)) {
    log::error("The slide " + file.filename().string() + " could not be written: " + error);
    ++noOfFilesMissing;
  } else if (!reply.texture) {
    logFailure(reply);
    ++noOfFilesMissing;
  } else {
    ++noOfFilesDownloaded;
  }
  slideEnded();
}

void PublicSpeakingEvents::slideEnded() {
  if (noOfFilesDownloaded + noOfFilesMissing != noOfFilesToDownload) return;
  setPanelActive(panelLoading, false);
  if (noOfFilesMissing > 0) showPreVRMessage(missingSlidesText(noOfFilesMissing, noOfFilesToDownload));
}

void PublicSpeakingEvents::showPreVRMessage(const std::string& text) {
  if (!preVRMessage) return;
  preVRMessage->text = text;
  setPanelActive(objectOf(preVRMessage), !text.empty());
}

// ---- back from the VR scene ----------------------------------------------------------------

// A save shows the page dimmed and locked until the interpreting controller's upload reply
// restores it.
bool PublicSpeakingEvents::exitValuesOwed() const {
  const PrefsStore& store = storeOf(*this);
  std::string exit = store.getString(prefs::PSVRExitAction);
  return exit == prefs::PSVRExitActionIs::exit || exit == prefs::PSVRExitActionIs::save ||
         store.getString(prefs::PSVRQuitAction) == prefs::PSVRQuitActionIs::quit;
}

void PublicSpeakingEvents::exitValuesWork() {
  PrefsStore& store = storeOf(*this);
  auto showPage = [this] {
    if (webview) webview->show(Fade::Yes, Edge::None, webviewFade);
  };
  if (store.getString(prefs::PSVRExitAction) == prefs::PSVRExitActionIs::exit) {
    store.setString(prefs::PSVRExitAction, "");
    store.save();
    showPage();
  }
  if (store.getString(prefs::PSVRQuitAction) == prefs::PSVRQuitActionIs::quit) {
    store.setString(prefs::PSVRQuitAction, "");
    store.save();
    showPage();
  }
  if (store.getString(prefs::PSVRExitAction) == prefs::PSVRExitActionIs::save &&
      store.getInt(prefs::PSVRID) <= 0) {
    log::error("A VR save without a usable practice record is not uploaded");
    store.setString(prefs::PSVRExitAction, "");
    store.save();
  }
  if (store.getString(prefs::PSVRExitAction) == prefs::PSVRExitActionIs::save) {
    store.setString(prefs::PSVRExitAction, prefs::PSVRExitActionIs::pendingSave);
    store.save();
    showPage();
    if (webview) {
      webview->setUserInteractionEnabled(false);
      webview->setOpacity(dimmedOpacity);
    }
    start(PSVRExitAction());
  }
}

Step<> PublicSpeakingEvents::PSVRExitAction() {
  co_await wait(saveHandOverDelay);
  if (IE)
    IE->PSVRSave();
  else
    log::error("PublicSpeakingEvents: no interpreting controller to upload the recording");
}

}  // namespace rehearse
