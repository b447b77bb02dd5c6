// InterpretingEvents: uploads that did not reach the service. The module's uploads are kept in
// the outbox before they leave and sent from there; one that did not arrive stays, and the
// user is told so. The
// saved-recordings list shows the user's waiting recordings in a row above the service's
// records, with "send again"; opening the list sends them too.
#include <algorithm>
#include <string>

#include "core/outbox_sending.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {
namespace {

struct Texts {
  const char* kept;
  const char* full;
  const char* notWritten;
  const char* sendAgain;
  const char* sending;
};

const Texts english{
    "Not sent. The recording is kept on this phone and will be sent when the service can be "
    "reached.",
    "Not sent, and this phone cannot keep more unsent recordings. Connect to the internet and "
    "send them before you practise again.",
    "Not sent, and there is no room on this phone to keep it. It is sent when the app starts "
    "with free space and a connection; until then no new practice can be saved.",
    "Send again", "Sending..."};
const Texts traditional{
    "未能傳送。錄音已保存在這部手機上，可以連接服務時便會傳送。",
    "未能傳送，這部手機不能再保存更多未傳送的錄音。請先連接互聯網傳送錄音，然後再練習。",
    "未能傳送，這部手機沒有空間保存這個錄音。騰出空間並連接互聯網後再次開啟應用程式，錄音便會傳送；在此之前不能儲存新的練習。",
    "重新傳送", "正在傳送..."};
const Texts simplified{
    "未能发送。录音已保存在这部手机上，可以连接服务时便会发送。",
    "未能发送，这部手机不能再保存更多未发送的录音。请先连接互联网发送录音，然后再练习。",
    "未能发送，这部手机没有空间保存这个录音。腾出空间并连接互联网后再次打开应用程序，录音便会发送；在此之前不能保存新的练习。",
    "重新发送", "正在发送..."};

const Texts& textsFor(const std::string& lang) {
  if (lang == "TC") return traditional;
  if (lang == "SC") return simplified;
  return english;
}

const char* messageFor(KeepOutcome kept, const Texts& texts) {
  switch (kept) {
    case KeepOutcome::full: return texts.full;
    case KeepOutcome::notWritten: return texts.notWritten;
    case KeepOutcome::kept: break;
  }
  return texts.kept;
}

std::string waitingText(const std::string& lang, std::size_t waiting, std::size_t refused) {
  std::string n = std::to_string(waiting), r = std::to_string(refused);
  if (lang == "TC")
    return "有 " + n + " 個錄音尚未傳送。" + (refused ? "其中 " + r + " 個被服務拒絕。" : "");
  if (lang == "SC")
    return "有 " + n + " 个录音尚未发送。" + (refused ? "其中 " + r + " 个被服务拒绝。" : "");
  std::string text = waiting == 1 ? "1 recording is not sent yet."
                                  : n + " recordings are not sent yet.";
  if (refused == 0) return text;
  if (refused < waiting) return text + " The service refused " + r + " of them.";
  return text + (waiting == 1 ? " The service refused it." : " The service refused them.");
}

}  // namespace

// An unreadable recording goes as an empty part and has its own message already; there is
// nothing worth keeping then. One that could not be kept stays held by its mark, and so in
// "presentation0.mp3", until a later start keeps or sends it.
Step<SentUpload> InterpretingEvents::deliver(UploadForm upload, UploadKind kind) {
  if (upload.file.bytes.empty()) {
    releaseMark(kind);
    co_return co_await sendUpload(*this, std::move(upload), KeptUpload{});
  }
  KeptUpload kept = co_await keepBeforeSending(*this, upload);
  if (kept.outcome == KeepOutcome::kept) releaseMark(kind);
  SentUpload sent = co_await sendUpload(*this, std::move(upload), kept);
  if (sent.delivered && kept.outcome != KeepOutcome::kept) releaseMark(kind);
  if (!sent.delivered) showProblem(messageFor(kept.outcome, textsFor(lang)));
  co_return sent;
}

void InterpretingEvents::sendAgain() { start(sendOutboxAgain(ResendScope::includingRefused)); }

void InterpretingEvents::resendWhenListOpens(bool wasOpen) {
  if (!wasOpen) start(sendOutboxAgain(ResendScope::waiting));
}

Step<> InterpretingEvents::sendOutboxAgain(ResendScope scope) {
  if (outboxRowText) outboxRowText->text = textsFor(lang).sending;
  // A pass already under way (the one at start) sends this one's entries; the row then shows
  // what is still waiting now.
  ResendResult result = co_await resendOutbox(*this, scope);
  showOutboxRow();
  // The list is the service's: what arrived shows once it is asked again.
  if (result.delivered > 0) start(checkSavedRecording(false));
}

// Laid out as the list's first row, at the reference rectangle, with the service's records
// and the no-recording message below it; gone when nothing waits.
float InterpretingEvents::showOutboxRow() {
  const std::string userid = runtime().context<PrefsStore>().getString(prefs::userid);
  auto waiting = outboxEntriesOf(runtime().context<Outbox>().folder(), userid);
  std::size_t refused = std::count_if(waiting.begin(), waiting.end(),
                                      [](const OutboxEntry& e) { return e.refusedStatus != 0; });
  bool shown = outboxRow && !waiting.empty() && cellRefRect && isOpen(panelSavedRecording);
  setPanelActive(outboxRow, shown);
  float H = shown ? cellRefRect->sizeDelta.y : 0;
  if (auto* message = noSavedRecordingMsg ? noSavedRecordingMsg->getComponent<RectTransform>()
                                          : nullptr) {
    if (!noRecordingMsgY) noRecordingMsgY = message->anchoredPosition.y;
    message->anchoredPosition.y = *noRecordingMsgY - H;
  }
  if (!shown) return 0;
  if (outboxRowText) outboxRowText->text = waitingText(lang, waiting.size(), refused);
  if (outboxSendAgainText) outboxSendAgainText->text = textsFor(lang).sendAgain;
  if (auto* rect = outboxRow->getComponent<RectTransform>()) {
    rect->anchoredPosition = cellRefRect->anchoredPosition;
    rect->sizeDelta = cellRefRect->sizeDelta;
  }
  if (practiceScrollContentView)
    practiceScrollContentView->sizeDelta.y =
        std::max(practiceScrollContentView->sizeDelta.y, H - cellRefRect->anchoredPosition.y);
  return H;
}

}  // namespace rehearse
