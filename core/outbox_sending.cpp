#include "core/outbox_sending.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/service_client.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace rehearse {
namespace {

bool refusal(const Reply& reply) { return reply.status >= 400 && reply.status < 500; }

// Cleared however the pass ends, its owner's destruction included.
struct SendingMark {
  explicit SendingMark(Outbox& outbox) : outbox(outbox) { outbox.sending = true; }
  ~SendingMark() { outbox.sending = false; }
  SendingMark(const SendingMark&) = delete;
  SendingMark& operator=(const SendingMark&) = delete;
  Outbox& outbox;
};

std::string describe(const OutboxEntry& entry) {
  return "outbox entry " + entry.name + " (" + entry.form.path + ", kept " + entry.created + ")";
}

void logRemovalFailure(const std::string& error) {
  log::error("Outbox: a delivered entry could not be removed and may be sent again: " + error);
}

enum class SendOutcome { delivered, refused, failed };

Step<SendOutcome> sendEntry(Component& owner, const OutboxEntry& entry, const std::string& token) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  auto bytes = outboxRecording(outbox.folder(), entry);
  if (!bytes) {
    log::error("Outbox: the recording of the " + describe(entry) + " cannot be read");
    co_return SendOutcome::failed;
  }
  ServiceClient& service = owner.runtime().context<ServiceClient>();
  FilePart file = entry.form.file;
  file.bytes = std::move(*bytes);
  Reply reply = co_await service.postForm(uploadUrl(service.config(), entry.form),
                                          fieldsToSend(entry, token), std::move(file));
  std::string error;
  if (!uploadNotDelivered(reply)) {
    logReply("Outbox: sent again. ", reply);
    if (!removeFromOutbox(outbox.folder(), entry, error)) logRemovalFailure(error);
    co_return SendOutcome::delivered;
  }
  if (reply.outcome == RequestOutcome::connectionFailure)
    logFailure(reply);
  else
    logReply("Outbox: not accepted. ", reply);
  if (!refusal(reply)) co_return SendOutcome::failed;
  if (!markRefused(outbox.folder(), entry, reply.status, error))
    log::error("Outbox: the refusal of the " + describe(entry) + " could not be noted: " + error);
  co_return SendOutcome::refused;
}

Step<> resendInBackground(Component& owner) { co_await resendOutbox(owner, ResendScope::waiting); }

}  // namespace

Outbox::Outbox(std::filesystem::path dataFolder, OutboxLimits limits)
    : folder_(outboxFolder(dataFolder)), limits_(limits) {}

bool uploadNotDelivered(const Reply& reply) {
  return reply.outcome == RequestOutcome::connectionFailure || reply.status < 200 ||
         reply.status >= 300;
}

std::optional<KeepOutcome> keepUnsent(Runtime& runtime, const UploadForm& form,
                                      const Reply& reply) {
  if (!uploadNotDelivered(reply)) return std::nullopt;
  Outbox& outbox = runtime.context<Outbox>();
  const std::string userid = runtime.context<PrefsStore>().getString(prefs::userid);
  std::string error;
  KeepOutcome kept = keepInOutbox(outbox.folder(), form, userid, refusal(reply) ? reply.status : 0,
                                  outbox.limits(), error);
  switch (kept) {
    case KeepOutcome::kept:
      log::info("Outbox: the upload to " + form.path + " was not delivered and is kept");
      break;
    case KeepOutcome::full:
      log::error("Outbox: the upload to " + form.path + " was not delivered and cannot be kept: " +
                 error + "; the recording file stays until the next practice");
      break;
    case KeepOutcome::notWritten:
      log::error("Outbox: the upload to " + form.path +
                 " was not delivered and could not be written to the outbox (" + error +
                 "); the recording file stays until the next practice");
      break;
  }
  return kept;
}

Step<ResendResult> resendOutbox(Component& owner, ResendScope scope) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  ResendResult result;
  if (outbox.sending) {
    result.busy = true;
    co_return result;
  }
  SendingMark mark(outbox);
  const PrefsStore& store = owner.runtime().context<PrefsStore>();
  const std::string userid = store.getString(prefs::userid);
  const std::string token = store.getString(prefs::token);
  if (userid.empty() || token.empty()) co_return result;
  for (const OutboxEntry& entry : outboxEntriesOf(outbox.folder(), userid)) {
    if (entry.refusedStatus != 0 && scope == ResendScope::waiting) continue;
    SendOutcome sent = co_await sendEntry(owner, entry, token);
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
