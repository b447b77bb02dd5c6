#pragma once
// Uploads that did not reach the service, kept on the phone until they do. A recording lives
// in "presentation0.mp3" only until the next practice saves over it, so an upload that ends in
// a connection failure or an HTTP error status is copied here first: the recording and its
// form (the parts in their order), the user it belongs to and when it was kept.
//
// Each entry is a folder of `outbox/` in the data folder, named by a sequence number so that
// names sort oldest first. It is written under a hidden name and renamed into place once both
// files are complete, so a failed write never leaves half an entry behind. The sign-in token
// is never stored: its part stays in the form with an empty value and is filled with the
// current sign-in's token when the entry is sent again. The address is stored as the base it
// belongs to and a path, so an entry can only ever go to the service the app is set up for.
//
// An upload is kept here before it leaves, and forgotten only once the service took it: a
// phone kills apps in the background, and a recording must survive the app dying with its
// upload under way. Each upload carries an id of its own ("uploadid", the last part), the same
// on every send, so that a service that stored it once but whose reply never arrived drops
// the repeat; a service that does not know the part ignores it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/result.h"

namespace rehearse {

struct ServiceConfig;
class Background;

// Which of the configured base URLs an upload goes to.
enum class UploadBase { service, site, legacy };

// An upload as its flow built it; the token's value is dropped when it is kept.
struct UploadForm {
  UploadBase base = UploadBase::service;
  std::string path;  // relative to the base, e.g. "api/upload_audio.php"
  std::vector<FormField> fields;
  FilePart file;
};

struct OutboxEntry {
  std::string name;  // the entry's folder
  UploadForm form;   // file bytes empty: read them with outboxRecording
  std::string userid;
  std::string created;  // UTC, e.g. "2026-12-24T07:10:00Z"
  // The status of a client-error refusal (4xx); 0 while none came. A refused entry is kept
  // for the user to send again, never dropped.
  int refusedStatus = 0;
};

struct OutboxLimits {
  std::size_t entries = 50;
  std::uintmax_t bytes = 500ull * 1000 * 1000;
};

enum class KeepOutcome {
  kept,
  full,        // the limits are reached: the entries already there are kept, this one is not
  notWritten,  // the entry could not be written (a full disk); nothing half-written is left
};

std::filesystem::path outboxFolder(const std::filesystem::path& dataFolder);

// The form part that names one upload.
inline constexpr const char* uploadIdField = "uploadid";
// Appends the upload's id: a digest of what it is (the recording, where it goes, the parts it
// is filed under), without the token, the device or the transcript, which may differ between
// two sends of one recording. So every send of it, in whatever run of the app, carries the
// same id, even where no setting could be written to remember one (a full disk).
void nameUpload(UploadForm& form);
// The same, with the fnv1a64 checksum of the file's bytes worked out already (off the frame).
void nameUpload(UploadForm& form, std::uint64_t fileChecksum);
// The upload's id part, or empty.
std::string uploadIdOf(const std::vector<FormField>& fields);

// Keeps the upload as the newest entry, marked when its reply was a client-error status
// (`refusedStatus` 400-499, else 0), and names it in `keptAs`. An upload whose id an entry
// holds already is that entry: it is not kept twice. On anything but kept, `error` says why.
KeepOutcome keepInOutbox(const std::filesystem::path& folder, const UploadForm& form,
                         const std::string& userid, int refusedStatus,
                         const OutboxLimits& limits, std::string& error,
                         std::string* keptAs = nullptr);

// Every readable entry, oldest first. An entry that cannot be read is logged and left alone.
std::vector<OutboxEntry> outboxEntries(const std::filesystem::path& folder);
// The entries that belong to `userid`, oldest first.
std::vector<OutboxEntry> outboxEntriesOf(const std::filesystem::path& folder,
                                         const std::string& userid);

// The entry of that name as it is on disk now; nothing once it is gone.
std::optional<OutboxEntry> outboxEntryNamed(const std::filesystem::path& folder,
                                            const std::string& name);

std::optional<Bytes> outboxRecording(const std::filesystem::path& folder,
                                     const OutboxEntry& entry);
// The form to send: the stored parts in order, the token part carrying `token`.
std::vector<FormField> fieldsToSend(const OutboxEntry& entry, const std::string& token);
std::string uploadUrl(const ServiceConfig& config, const UploadForm& form);

Result<> markRefused(const std::filesystem::path& folder, const OutboxEntry& entry, int status);
// The entry is gone from the list once this returns; with a `background`, its files are
// deleted there (an hour's recording is some 28 MB).
Result<> removeFromOutbox(const std::filesystem::path& folder, const OutboxEntry& entry,
                          Background* background = nullptr);

}  // namespace rehearse
