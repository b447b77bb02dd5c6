/*
 * Answers GET requests for two kinds of files: those below the content's media directory and
 * recordings from the recordings directory. Each handler either settles on a file and passes it to
 * replyFile, or answers 404.
 */
#include "service/api_support.h"
#include "service/file_reply.h"
#include "service/recording_files.h"
#include "service/routes.h"
#include "service/safe_path.h"

namespace rehearse::service {
namespace {

void media(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  constexpr std::string_view prefix = "/media/";
  std::string_view target = req.target;
  std::string_view path = req.path;
  // std::min keeps substr from throwing when the target or path is shorter than the prefix.
  auto file =
      resolveUnder(ctx.content.mediaDir(), target.substr(std::min(prefix.size(), target.size())),
                   path.substr(std::min(prefix.size(), path.size())));
  if (!file) {
    res.status = 404;
    return;
  }
  replyFile(res, *file);
}

void recording(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string name = req.matches[1];
  // The route accepts a hex name of any length, so "ab.mp3" gets this far and is refused here: 32
  // digits are required.
  if (!isRecordingFileName(name)) {
    res.status = 404;
    return;
  }
  replyFile(res, ctx.recordingsDir / name);
}

}  // namespace

void addMediaRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/media/.*", bound(ctx, media));
  server.Get("/service/recordings/([0-9a-f]+\\.mp3)", bound(ctx, recording));
}

}  // namespace rehearse::service
