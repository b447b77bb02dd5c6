// InterpretingEvents: the user's saved recordings of the current module, exercise and level,
// listed from the service each time the list opens; the cells' actions that need the module
// (delete after a confirmation, share to the forum, the voice-analysis page) run here.
#include <string>
#include <vector>

#include "core/downloads.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "core/utc_time.h"
#include "core/url_rules.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/web_view.h"
#include "ui_kit/panels.h"
#include "ui_kit/web_pages.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/practice_report_texts.h"
#include "interpreting/saved_recording_cell_events.h"
#include "platform/device.h"

namespace rehearse {
namespace {

constexpr int forumMenuIndex = 5;

ServiceClient& serviceOf(const Component& c) { return c.runtime().context<ServiceClient>(); }

}  // namespace

// deviceid, token, module, ex, [recordid,] userid: the order the service's endpoints take.
std::vector<FormField> InterpretingEvents::recordForm(const std::string& id) const {
  const PrefsStore& store = runtime().context<PrefsStore>();
  std::vector<FormField> fields{
      {"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
      {"token", store.getString(prefs::token)},
      {"module", std::to_string(currentModule)},
      {"ex", exerciseTag()}};
  if (!id.empty()) fields.push_back({"recordid", id});
  fields.push_back({"userid", store.getString(prefs::userid)});
  return fields;
}

// Whose recordings of which exercise a check asks for.
std::string InterpretingEvents::savedRecordsOf() const {
  return std::to_string(currentModule) + "/" + exerciseTag() + "/" +
         runtime().context<PrefsStore>().getString(prefs::userid);
}

// The icon starts disabled on every recomputation of the practice buttons; only a reply that
// lists a recording enables it. A reply is of the exercise it was asked for: once the user has
// chosen another, it would put one exercise's records in another's list, whose delete and share
// would then send this exercise's tag with that one's record id. Of two checks of the same
// exercise the later reply counts; an earlier one that comes after it is only as good as
// its wish to show the list.
Step<> InterpretingEvents::checkSavedRecording(bool show) {
  const int check = ++savedRecordChecks;
  const std::string asked = savedRecordsOf();
  setPanelActive(panelLoading, true);
  Reply reply = co_await serviceOf(*this).postForm(
      serviceOf(*this).config().ServiceBaseUrl + "api/get_saved_record.php", recordForm(""));
  setPanelActive(panelLoading, false);
  if (savedRecordsOf() != asked) {
    log::info("A saved-recordings reply came after the choice of exercise moved on; not shown");
    co_return;
  }
  if (formPostFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  if (check < savedRecordsShown) {
    if (show) goSavedRecording();
    co_return;
  }
  savedRecordsShown = check;
  savedRecordingJson = Json::parse(reply.text());
  if (savedRecordingJson["status_message"].string() == "ok") {
    if (savedRecordingJson["data"].count() > 0 && btnSavedRecording) {
      setPicture(btnSavedRecording->getComponent<Image>(), lang + "/buttons/btn_savedrecord");
      btnSavedRecording->setEnabled(true);
    }
    if (isOpen(panelSavedRecording) || show) goSavedRecording();
  }
  logReply("Form upload complete! ", reply);
}

// Cells are laid out downwards from the reference rectangle (below the outbox row when it
// shows), and the scroll content grows to reach the bottom of the last one.
void InterpretingEvents::goSavedRecording() {
  bool wasOpen = isOpen(panelSavedRecording);
  setPanelActive(panelPracticeIcons, false);
  setPanelActive(panelAnswers, false);
  setPanelActive(panelSavedRecording, true);
  setPanelActive(objectOf(noSavedRecordingMsg), true);
  destroyCells();
  if (practiceScrollContentView) practiceScrollContentView->sizeDelta.y = originalContentHeight;
  float rowHeight = showOutboxRow();
  if (cellRefRect && savedRecordingCell) {
    float x = cellRefRect->anchoredPosition.x, y = cellRefRect->anchoredPosition.y - rowHeight;
    float H = cellRefRect->sizeDelta.y;
    Json data = savedRecordingJson["data"];
    for (std::size_t i = 0; i < data.count(); ++i) {
      Object* cell = runtime().instantiate(*savedRecordingCell, panelSavedRecording);
      if (!cell) break;
      cell->setActive(true);
      if (auto* rect = cell->getComponent<RectTransform>()) {
        rect->anchoredPosition = {x, y};
        rect->sizeDelta = cellRefRect->sizeDelta;
      }
      if (auto* events = cell->getComponent<savedRecordingCellEvents>()) {
        std::string saved = data[i]["savedtime"].string();
        auto utc = utcSecondsOf(saved);
        events->when =
            utc ? localTimeText(*utc, runtime().platform().device->utcOffsetAt(*utc)) : saved;
        events->exercise = report_texts::exerciseName(currentModule, exerciseTag(), lang);
        events->voiceURL = data[i]["audio"].string();
        events->ID = data[i]["id"].string();
        if (events->BG) setPicture(events->BG->getComponent<Image>(), lang + "/savedRecordingCell");
      }
      cells.push_back(cell);
      if (practiceScrollContentView) practiceScrollContentView->sizeDelta.y = H - y;
      setPanelActive(objectOf(noSavedRecordingMsg), false);
      y -= H;
    }
  }
  armBackGuard();
  resendWhenListOpens(wasOpen);
}

void InterpretingEvents::playSavedRecording(const std::string& id) {
  for (Object* cell : cells)
    if (auto* events = cell->getComponent<savedRecordingCellEvents>(); events && events->ID != id)
      setPanelActive(events->btnStop, false);
}

// ---- delete, after a confirmation ----------------------------------------------------------

// The id waits with the overlay, so a cell tapped in between changes nothing.
void InterpretingEvents::deleteSavedRecording(const std::string& id) {
  recordID = id;
  setPanelActive(panelRemoveRecording, true);
}

void InterpretingEvents::canelDeleteSavedRecording() { setPanelActive(panelRemoveRecording, false); }

void InterpretingEvents::confirmDeleteSaveRecording() {
  start(doDeleteSavedRecording(recordID));
  setPanelActive(panelRemoveRecording, false);
}

// Whatever the outcome, the list is read again: the service knows what it still holds.
Step<> InterpretingEvents::doDeleteSavedRecording(std::string id) {
  Reply reply = co_await serviceOf(*this).postForm(
      serviceOf(*this).config().ServiceBaseUrl + "api/delete_saved_record.php", recordForm(id));
  start(checkSavedRecording(true));
  if (formPostFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  logReply("Form upload complete! ", reply);
  // The copy kept for the row's length goes with the record.
  if (reply.outcome == RequestOutcome::success)
    if (auto kept = savedRecordingFile(runtime().platform().device->persistentDataPath(), id)) {
      std::error_code ignored;
      std::filesystem::remove(*kept, ignored);
    }
}

// ---- the forum, the analysis page, playing and sharing -------------------------------------

void InterpretingEvents::postRecordingToForum(const std::string& id) {
  setPanelActive(panelLoading, true);
  start(doPostRecordingToForum(id));
}

Step<> InterpretingEvents::doPostRecordingToForum(std::string id) {
  Reply reply = co_await serviceOf(*this).postForm(
      serviceOf(*this).config().ServiceBaseUrl + "api/interpreting_share_to_forum.php",
      recordForm(id));
  setPanelActive(panelLoading, false);
  if (formPostFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  logReply("Form upload complete! ", reply);
  mainMenuTapped(forumMenuIndex);
}

// The page covers the screen until it closes itself through the web-view shell. The id comes
// from a reply, so it is encoded: it can only ever name a record, never add to the query.
void InterpretingEvents::showVoiceAnalysis(const std::string& id) {
  if (!webview) return;
  std::string page = serviceOf(*this).config().SiteBaseUrl +
                     "interpreting/voice_analysis.php?recordid=" + percentEncode(id);
  openFullscreenPage(*webview, fullscreenWebviewRefRect, withIdentity(page, identity()));
}

void InterpretingEvents::playAudioWithURL(const std::string&) {
  start(fetchAndPlay(serviceOf(*this).config().LegacyBaseUrl + "upload/presentation0.mp3"));
}

Step<> InterpretingEvents::fetchAndPlay(std::string url) {
  setPanelActive(panelLoading, true);
  Reply reply = co_await serviceOf(*this).getAudio(url);
  setPanelActive(panelLoading, false);
  if (audioGetFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  if (auto* source = getComponent<AudioSource>()) {
    source->clip = reply.clip;
    source->play();
  }
}

void InterpretingEvents::goDownloadFileAndShare(const std::string& url) {
  start(downloadFileAndShare(*this, panelLoading, url));
}

}  // namespace rehearse
