/*
 * Sends uploads from coroutine steps and settles their outbox entries by the reply. A flow awaits
 * keepBeforeSending, then hands its result to sendUpload; resendOutbox works from the stored
 * entries instead and reads each recording back from disk. Replies for stored entries go through
 * settle on both routes, so one rule decides whether an entry is removed, marked or left. The
 * routes share Outbox::Sends: passRunning admits one pass at a time, and inFlight keeps a pass and
 * a flow from posting the same entry together.
 */
#include "core/outbox_sending.h"

#include <algorithm>

#include "core/checksum.h"
#include "core/files.h"
#include "core/off_the_frame.h"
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
  // Create one only after seeing passRunning false: the destructor clears the flag without asking
  // who set it. The weak pointer lets a mark outlive the Outbox, in which case there is nothing
  // left to clear.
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
  // The set does not count, so two marks for one name would both end with the first; callers look
  // for the name in inFlight before making one.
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
SendOutcome settle(Outbox& outbox, Background* background, const OutboxEntry& entry,
                   const Reply& reply) {
  // Status 204 removes the entry, 404 marks it, and 503 or no reply leaves it as it was. A failed
  // removal still counts as delivered, because the service has the upload.
  if (!uploadNotDelivered(reply)) {
    if (auto removed = removeFromOutbox(outbox.folder(), entry, background); !removed)
      logRemovalFailure(removed.error().message);
    return SendOutcome::delivered;
  }
  if (!refusal(reply)) return SendOutcome::failed;
  // If the mark cannot be written the result is still refused, but the entry may go out again in a
  // later waiting pass, which goes by the status on disk.
  if (auto marked = markRefused(outbox.folder(), entry, reply.status); !marked)
    log::error("Outbox: the refusal of the " + describe(entry) + " could not be noted: " +
               marked.error().message);
  return SendOutcome::refused;
}

Step<Reply> postEntry(Component& owner, const OutboxEntry& entry, std::vector<FormField> fields,
                      FilePart file) {
  ServiceClient& service = owner.runtime().context<ServiceClient>();
  co_return co_await service.postForm(uploadUrl(service.config(), entry.form), std::move(fields),
                                      std::move(file));
}

Step<SendOutcome> sendEntry(Component& owner, const OutboxEntry& entry, const std::string& token) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  // Out from the read on: nothing else sends it meanwhile.
  InFlightMark out(outbox, entry.name);
  // The work gets copies of the folder and the entry, since it may still be running after this
  // step is destroyed.
  auto reading = offTheFrame<std::optional<Bytes>>(
      *owner.runtime().platform().background,
      [folder = outbox.folder(), entry] { return outboxRecording(folder, entry); });
  auto bytes = co_await reading;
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
  co_return settle(outbox, owner.runtime().platform().background, entry, reply);
}

Step<> resendInBackground(Component& owner) { co_await resendOutbox(owner, ResendScope::waiting); }

}  // namespace

Outbox::Outbox(std::filesystem::path dataFolder, OutboxLimits limits)
    : folder_(outboxFolder(dataFolder)), limits_(limits) {}

bool uploadNotDelivered(const Reply& reply) {
  return reply.outcome == RequestOutcome::connectionFailure || reply.status < 200 ||
         reply.status >= 300;
}

Completion<UploadFile> readForUpload(Runtime& runtime, std::filesystem::path file) {
  return offTheFrame<UploadFile>(*runtime.platform().background, [file = std::move(file)] {
    UploadFile read{readWholeFile(file)};
    read.checksum = fnv1a64(read.bytes ? *read.bytes : Bytes{});
    return read;
  });
}

// The form is moved out while the work runs, so the caller must keep the object alive and not read
// it until this step ends. Outcomes other than kept leave `entry` empty, and sendUpload then posts
// the form without an entry to settle.
Step<KeptUpload> keepBeforeSending(Component& owner, UploadForm& form) {
  Runtime& runtime = owner.runtime();
  Outbox& outbox = runtime.context<Outbox>();
  struct Keeping {
    KeptUpload kept;
    std::string error;
    UploadForm form;
  };
  // The form goes to the work and comes back with its outcome; a step destroyed meanwhile
  // leaves it to the work until that ends.
  auto lent = std::make_shared<UploadForm>(std::move(form));
  // The captures are evaluated here, before the work starts: the userid and limits are those of
  // this moment, and the work itself does not touch the runtime.
  auto keeping = offTheFrame<Keeping>(
      *runtime.platform().background,
      [lent, folder = outbox.folder(), limits = outbox.limits(), one = outbox.keeping(),
       userid = runtime.context<PrefsStore>().getString(prefs::userid)] {
        // Held from the duplicate check to the final rename. Otherwise two works could both see
        // 00000004 as the newest and both choose 00000005.
        std::lock_guard held(*one);
        Keeping done;
        done.kept.outcome = keepInOutbox(folder, *lent, userid, 0, limits, done.error, &done.kept.entry);
        done.form = std::move(*lent);
        return done;
      });
  Keeping done = co_await keeping;
  form = std::move(done.form);
  const std::string& error = done.error;
  const KeptUpload& kept = done.kept;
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
  co_return kept;
}

Step<SentUpload> sendUpload(Component& owner, UploadForm form, const KeptUpload& kept) {
  Outbox& outbox = owner.runtime().context<Outbox>();
  ServiceClient& service = owner.runtime().context<ServiceClient>();
  SentUpload sent;
  if (kept.entry.empty()) {
    sent.reply = co_await service.postForm(uploadUrl(service.config(), form), std::move(form.fields),
                                           std::move(form.file));
    sent.delivered = !uploadNotDelivered(*sent.reply);
    co_return sent;
  }
  // A pass may have delivered the entry since it was kept. Nothing is sent then, and the result
  // has no reply and `delivered` false.
  auto entry = outboxEntryNamed(outbox.folder(), kept.entry);
  if (!entry || outbox.sends().inFlight.contains(kept.entry)) co_return sent;
  auto token = std::find_if(form.fields.begin(), form.fields.end(),
                            [](const FormField& f) { return f.name == "token"; });
  if (token != form.fields.end() && token->value.empty()) {
    log::info("Outbox: no sign-in to send the " + describe(*entry) + " with; it waits");
    co_return sent;
  }
  InFlightMark out(outbox, kept.entry);
  // The bytes come from the caller's form, not from disk. Only fields and file are moved out, so
  // form.path is still good for the log line below.
  sent.reply = co_await postEntry(owner, *entry, std::move(form.fields), std::move(form.file));
  sent.delivered = settle(outbox, owner.runtime().platform().background, *entry, *sent.reply) ==
                   SendOutcome::delivered;
  if (!sent.delivered) log::info("Outbox: the upload to " + form.path + " was not delivered and is kept");
  co_return sent;
}

// One mark out of the three keys is enough. The values "NO" and "EXIT" do not count as holding a
// recording.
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
    // Earlier sends in this loop suspend, so the list can be out of date; reading again gives the
    // current refusedStatus and shows whether the entry still exists.
    auto entry = outboxEntryNamed(outbox.folder(), listed.name);
    if (!entry || (entry->refusedStatus != 0 && scope == ResendScope::waiting)) continue;
    SendOutcome sent = co_await sendEntry(owner, *entry, token);
    // With 00000003, 00000004 and 00000005 waiting, a 200 and then a 503 give delivered 1 and
    // interrupted true, and 00000005 is not tried. A 404 in place of the 503 gives refused 1 and
    // the loop goes on to 00000005.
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
  // Set before the pass starts and not reset here, so a pass that fails or finds another one
  // running is not repeated by later calls.
  outbox.sentAtStart = true;
  owner.start(resendInBackground(owner));
}

}  // namespace rehearse
