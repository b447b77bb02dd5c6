#pragma once
// The outbox of a run, shared by every flow through the runtime's context
// (runtime.context<Outbox>()): where it lives, its limits, and the one pass that may be
// sending at a time.
//
// A flow keeps its upload (keepBeforeSending) before it sends it (sendUpload), so the
// recording outlives a kill, a lost reply or an error status. Whatever grows with the
// recording (reading it, its checksum, its copy into the outbox, the form's encoding) runs on
// the platform's Background, so no frame waits for an hour's recording; the occasions that send again
// (the landing panel's first showing of a run, the saved-recordings list opening, "send
// again") start resendOutbox. There is no loop and no timer: a pass that fails leaves the
// rest for the next occasion.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/outbox.h"
#include "core/request_outcome.h"
#include "engine/step.h"

namespace rehearse {

class Component;
class Runtime;

class Outbox {
 public:
  explicit Outbox(std::filesystem::path dataFolder, OutboxLimits limits = {});

  const std::filesystem::path& folder() const { return folder_; }
  const OutboxLimits& limits() const { return limits_; }
  void setLimits(OutboxLimits limits) { limits_ = limits; }

  // What is being sent now. A send that outlives the outbox (the app closing with a request
  // out) leaves it alone.
  struct Sends {
    bool passRunning = false;
    // Entries whose request is out, by name: nothing sends one a second time meanwhile.
    std::set<std::string> inFlight;
  };
  Sends& sends() { return *sends_; }
  std::weak_ptr<Sends> sendsHandle() const { return sends_; }
  // The landing panel's first showing of the run has started a pass.
  bool sentAtStart = false;

  // Held by the background work that keeps an upload: two kept at once would pick one name.
  std::shared_ptr<std::mutex> keeping() const { return keeping_; }

 private:
  std::filesystem::path folder_;
  OutboxLimits limits_;
  std::shared_ptr<Sends> sends_ = std::make_shared<Sends>();
  std::shared_ptr<std::mutex> keeping_ = std::make_shared<std::mutex>();
};

// True when the reply does not count as the upload having reached the service: no reply, or
// any status outside 200-299.
bool uploadNotDelivered(const Reply& reply);

// A file read off the frame for an upload, with the fnv1a64 checksum of its bytes (the one
// nameUpload takes); no bytes when it cannot be read, and the checksum of none.
struct UploadFile {
  std::optional<Bytes> bytes;
  std::uint64_t checksum = 0;
};
Completion<UploadFile> readForUpload(Runtime& runtime, std::filesystem::path file);

// The upload kept for the signed-in user before it is sent; `entry` names it when kept.
struct KeptUpload {
  KeepOutcome outcome = KeepOutcome::notWritten;
  std::string entry;
};
// Whatever comes of it is logged. The form is lent to the background work that writes the
// copy, and is the caller's again, unchanged, once the step ends.
Step<KeptUpload> keepBeforeSending(Component& owner, UploadForm& form);

struct SentUpload {
  // Nothing when the upload was not sent now: its entry is out already (a pass sends it), or
  // there is no sign-in to send it with (the next sign-in's pass does).
  std::optional<Reply> reply;
  bool delivered = false;
};
// Sends the upload as its flow built it, and settles its entry (`kept.entry`, if any) by the
// reply as a pass would: removed once delivered, marked on a refusal, kept otherwise. The form
// is moved into the request, never copied.
Step<SentUpload> sendUpload(Component& owner, UploadForm form, const KeptUpload& kept);

class PrefsStore;
// True while "presentation0.mp3" holds a recording whose upload is not in the outbox yet (a
// save mark of either VR scene, a saved non-VR practice): a new save must not go over it.
bool recordingHeldForUpload(const PrefsStore& store);

enum class ResendScope {
  waiting,           // entries not refused yet
  includingRefused,  // the user asked: refused entries get another chance too
};

struct ResendResult {
  int delivered = 0;
  int refused = 0;
  bool interrupted = false;  // a send failed without a refusal; the rest wait
  bool busy = false;         // another pass was sending; this one sent nothing
};

// The signed-in user's entries, oldest first, one at a time, with the current token. A
// delivered entry is removed, a 4xx marks it, anything else ends the pass. The step belongs
// to the owner.
Step<ResendResult> resendOutbox(Component& owner, ResendScope scope);

// The first time in a run that the landing panel has the user's profile: the token is known to
// be good then. The pass belongs to the owner; later calls in the run do nothing.
void resendAtStart(Component& owner);

}  // namespace rehearse
