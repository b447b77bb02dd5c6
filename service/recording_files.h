#pragma once

#include "service/recordings.h"
#include "service/service_context.h"
#include "service/upload_receiver.h"

#include <optional>
#include <string>

namespace rehearse::service {

// Files the service keeps for recordings: named by a random name, so that the audio
// address in a reply can be played without credentials and still not be guessed.
std::string newRecordingFileName();
bool isRecordingFileName(const std::string& name);

// Commits the row first and only then moves the file into place; if the move fails the
// row is taken back, so a listed recording always has its file. A repeat of an upload the
// user's recordings hold already (by its upload id: its first reply was lost) stores
// nothing and answers with the recording it stored.
std::optional<std::int64_t> storeRecording(ServiceContext& ctx, Recording recording,
                                           ReceivedUpload& upload);
void removeRecordingFile(ServiceContext& ctx, const std::string& name);

}  // namespace rehearse::service
