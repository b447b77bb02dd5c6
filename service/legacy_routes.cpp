#include "service/api_support.h"
#include "service/file_reply.h"
#include "service/routes.h"
#include "service/timestamp.h"
#include "service/upload_receiver.h"

#include <regex>

namespace rehearse::service {
namespace {

// The legacy practice scene names its segments presentation0.mp3, presentation1.mp3, ...
bool isSegmentName(const std::string& name) {
  static const std::regex pattern("^presentation[0-9]{1,6}\\.mp3$");
  return std::regex_match(name, pattern);
}

// The legacy server predates accounts: the app sends only the file and its LegacyUserId
// (empty unless configured), so there is nothing to check but the file. The id is kept with
// the upload; an upload replaces the segment file of the same name.
void uploadRecording(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader) {
  auto received =
      receiveUpload(req, res, reader, {"file", ctx.incomingDir, ctx.config.uploadLimit});
  if (auto* error = std::get_if<UploadError>(&received)) {
    replyStatus(res, error->status, error->message);
    return;
  }
  auto& upload = std::get<ReceivedUpload>(received);
  FormFields form(upload.fields);
  if (!isSegmentName(upload.fileName)) {
    replyStatus(res, 400, "file name must be presentation<number>.mp3");
    return;
  }
  ctx.db.insert(
      "INSERT INTO legacy_uploads (legacy_user, file, size, uploaded) VALUES (?, ?, ?, ?)",
      {form.value("userId"), upload.fileName, static_cast<std::int64_t>(upload.size),
       utcTimestamp()});
  if (!upload.file.moveTo(ctx.legacyDir / upload.fileName)) {
    replyStatus(res, 500, "the upload cannot be stored now");
    return;
  }
  replyJson(res, 200, {{"status_message", kOk}, {"file", upload.fileName}});
}

void uploadedSegment(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string name = req.matches[1];
  if (!isSegmentName(name)) {
    res.status = 404;
    return;
  }
  replyFile(res, ctx.legacyDir / name);
}

}  // namespace

void addLegacyRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/legacy/uploadRecording.php", bound(ctx, uploadRecording));
  server.Get("/legacy/upload/(presentation[0-9]+\\.mp3)", bound(ctx, uploadedSegment));
}

}  // namespace rehearse::service
