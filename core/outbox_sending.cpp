#include "core/outbox_sending.h"

#include <algorithm>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/service_client.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace rehearse {
namespace {

bool refusal(const Reply& reply) { return reply.status >= 400 && reply.status < 500; }

// Cleared however the pass or the send ends, its owner's destruction included.
struct SendingMark {
  explicit SendingMark(Outbox& outbox) : sends(outbox.sendsHandle()) {
    outbox.sends().passRunning = true;
  }
  ~SendingMark() {
    if (auto held = sends.lock()) held->passRunning = false;
  }
  SendingMark(const SendingMark&) = delete;
  SendingMark& operator=(const SendingMark&) = delete;
  std::weak_ptr<Outbox::Sends> sends;
};

struct InFlightMark {
  InFlightMark(Outbox& outbox, std::string entry)
      : sends(outbox.sendsHandle()), name(std::move(entry)) {
    outbox.sends().inFlight.insert(name);
  }
  ~InFlightMark() {
    if (auto held = sends.lock()) held->inFlight.erase(name);
  }
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;
  std::weak_ptr<Outbox::Sends> sends;
  std::string name;
};

std::string describe(const OutboxEntry& entry) {
  return "outbox entry " + entry.name + " (" + entry.form.path + ", kept " + entry.created + ")";
}

void logRemovalFailure(const std::string& error) {
  log::error("Outbox: a delivered entry could not be removed and may be sent again: " + error);
}

enum class SendOutcome { delivered, refused, failed };

// A delivered entry is removed, a refused one marked; anything else leaves it waiting.
SendOutcome settle(Outbox& outbox, const OutboxEntry& entry, const Reply& reply) {
  if (!uploadNotDelivered(reply)) {
    if (auto removed = removeFromOutbox(outbox.folder(), entry); !removed)
      logRemovalFailure(removed.error().message);
    return SendOutcome::delivered;
  }
  if (!refusal(reply)) return SendOutcome::failed;
  if (auto marked = markRefused(outbox.folder(), entry, reply.status); !marked)
    log::error("Outbox: the refusal of the " + describe(entry) + " could not be noted: " +
               marked.error().message);
  return SendOutcome::refused;
}

Step<Reply> postEntry(Component& owner, const OutboxEntry& entry, std::vector<FormField> fields,
                      FilePart file) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  InFlightMark out(outbox, entry.name);
  ServiceClient& service = owner.runtime().context<ServiceClient>();
  co_return co_await service.postForm(uploadUrl(service.config(), entry.form), std::move(fields),
                                      std::move(file));
}

Step<SendOutcome> sendEntry(Component& owner, const OutboxEntry& entry, const std::string& token) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  auto bytes = outboxRecording(outbox.folder(), entry);
  if (!bytes) {
    log::error("Outbox: the recording of the " + describe(entry) + " cannot be read");
    co_return SendOutcome::failed;
  }
  FilePart file = entry.form.file;
  file.bytes = std::move(*bytes);
  Reply reply = co_await postEntry(owner, entry, fieldsToSend(entry, token), std::move(file));
  if (!uploadNotDelivered(reply))
    logReply("Outbox: sent again. ", reply);
  else if (reply.outcome == RequestOutcome::connectionFailure)
    logFailure(reply);
  else
    logReply("Outbox: not accepted. ", reply);
  co_return settle(outbox, entry, reply);
}

Step<> resendInBackground(Component& owner) { co_await resendOutbox(owner, ResendScope::waiting); }

}  // namespace

Outbox::Outbox(std::filesystem::path dataFolder, OutboxLimits limits)
    : folder_(outboxFolder(dataFolder)), limits_(limits) {}

bool uploadNotDelivered(const Reply& reply) {
  return reply.outcome == RequestOutcome::connectionFailure || reply.status < 200 ||
         reply.status >= 300;
}

KeptUpload keepBeforeSending(Runtime& runtime, const UploadForm& form) {
  Outbox& outbox = runtime.context<Outbox>();
  const std::string userid = runtime.context<PrefsStore>().getString(prefs::userid);
  std::string error;
  KeptUpload kept;
  kept.outcome = keepInOutbox(outbox.folder(), form, userid, 0, outbox.limits(), error, &kept.entry);
  switch (kept.outcome) {
    case KeepOutcome::kept: break;
    case KeepOutcome::full:
      log::error("Outbox: the upload to " + form.path + " cannot be kept before it is sent: " +
                 error);
      break;
    case KeepOutcome::notWritten:
      log::error("Outbox: the upload to " + form.path +
                 " could not be written to the outbox before it is sent (" + error + ")");
      break;
  }
  return kept;
}

Step<SentUpload> sendUpload(Component& owner, const UploadForm& form, const KeptUpload& kept) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  ServiceClient& service = owner.runtime().context<ServiceClient>();
  SentUpload sent;
  if (kept.entry.empty()) {
    sent.reply = co_await service.postForm(uploadUrl(service.config(), form), form.fields, form.file);
    sent.delivered = !uploadNotDelivered(*sent.reply);
    co_return sent;
  }
  auto entry = outboxEntryNamed(outbox.folder(), kept.entry);
  if (!entry || outbox.sends().inFlight.contains(kept.entry)) co_return sent;
  auto token = std::find_if(form.fields.begin(), form.fields.end(),
                            [](const FormField& f) { return f.name == "token"; });
  if (token != form.fields.end() && token->value.empty()) {
    log::info("Outbox: no sign-in to send the " + describe(*entry) + " with; it waits");
    co_return sent;
  }
  sent.reply = co_await postEntry(owner, *entry, form.fields, form.file);
  sent.delivered = settle(outbox, *entry, *sent.reply) == SendOutcome::delivered;
  if (!sent.delivered) log::info("Outbox: the upload to " + form.path + " was not delivered and is kept");
  co_return sent;
}

bool recordingHeldForUpload(const PrefsStore& store) {
  const std::string vr = store.getString(prefs::pendingUploadAudio);
  const std::string speaking = store.getString(prefs::PSVRExitAction);
  return store.getString(prefs::pendingNonVRUpload) == prefs::pendingNonVRUploadIs::saved ||
         vr == prefs::pendingUploadAudioIs::saved || vr == prefs::pendingUploadAudioIs::processing ||
         speaking == prefs::PSVRExitActionIs::save || speaking == prefs::PSVRExitActionIs::pendingSave;
}

Step<ResendResult> resendOutbox(Component& owner, ResendScope scope) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  ResendResult result;
  if (outbox.sends().passRunning) {
    result.busy = true;
    co_return result;
  }
  SendingMark mark(outbox);
  const PrefsStore& store = owner.runtime().context<PrefsStore>();
  const std::string userid = store.getString(prefs::userid);
  const std::string token = store.getString(prefs::token);
  if (userid.empty() || token.empty()) co_return result;
  for (const OutboxEntry& listed : outboxEntriesOf(outbox.folder(), userid)) {
    // A flow may be sending one itself, or have delivered it since the list was made.
    if (outbox.sends().inFlight.contains(listed.name)) continue;
    auto entry = outboxEntryNamed(outbox.folder(), listed.name);
    if (!entry || (entry->refusedStatus != 0 && scope == ResendScope::waiting)) continue;
    SendOutcome sent = co_await sendEntry(owner, *entry, token);
    if (sent == SendOutcome::failed) {
      result.interrupted = true;
      break;
    }
    ++(sent == SendOutcome::delivered ? result.delivered : result.refused);
  }
  co_return result;
}

void resendAtStart(Component& owner) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  if (outbox.sentAtStart) return;
  outbox.sentAtStart = true;
  owner.start(resendInBackground(owner));
}

}  // namespace rehearse
