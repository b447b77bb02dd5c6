/*
 * Keeps a recording's database row and its file in step. storeRecording adds the row, then moves
 * the upload into place; removeRecordingFile deletes a file whose row is already gone.
 */
#include "service/recording_files.h"

#include "service/credentials.h"
#include "service/mp3_duration.h"
#include "service/timestamp.h"

#include <regex>

namespace rehearse::service {

std::string newRecordingFileName() { return randomHex(16) + ".mp3"; }

// Must match what newRecordingFileName produces, or new recordings could be neither played nor
// deleted.
bool isRecordingFileName(const std::string& name) {
  static const std::regex pattern("^[0-9a-f]{32}\\.mp3$");
  return std::regex_match(name, pattern);
}

std::optional<std::int64_t> storeRecording(ServiceContext& ctx, Recording recording,
                                           ReceivedUpload& upload) {
  // A repeated upload returns the earlier id and leaves its own file unmoved.
  if (auto stored = ctx.recordings.findUpload(recording.userId, recording.uploadId)) return stored;
  recording.file = newRecordingFileName();
  recording.size = static_cast<std::int64_t>(upload.size);
  // Read before the move, while the upload is still at its temporary path.
  recording.duration = mp3DurationSeconds(upload.file.path());
  recording.saved = utcTimestamp();
  std::int64_t id = 0;
  try {
    id = ctx.recordings.add(recording);
  } catch (const DatabaseError&) {
    // The same upload arrived twice at once: the other request stored it.
    if (auto stored = ctx.recordings.findUpload(recording.userId, recording.uploadId)) return stored;
    throw;
  }
  // If the move fails, the row is taken back so that no record points to a missing file.
  if (!upload.file.moveTo(ctx.recordingsDir / recording.file)) {
    ctx.recordings.removeOwn(id, recording.userId);
    return std::nullopt;
  }
  return id;
}

void removeRecordingFile(ServiceContext& ctx, const std::string& name) {
  if (!isRecordingFileName(name)) return;
  std::error_code ec;
  std::filesystem::remove(ctx.recordingsDir / name, ec);
}

}  // namespace rehearse::service
