#pragma once
// The app's request layer over the platform's Http. Each operation starts a request and
// returns a completion at once; the step that awaits it resumes on the UI thread when the
// request has finished:
//
//   Reply reply = co_await service.postForm(url, fields);
//   if (formPostFailed(reply)) { logFailure(reply); co_return; }
//
// Requests set no headers of their own, no time-out and no retry. Several may run at once and
// each finishes on its own. The client keeps no state per request, so a reply arriving after
// its step was destroyed harms nothing.
//
// Each kind of request has its own limit on the reply (platform/limits.h): a reply that grows
// past it is stopped while it arrives and is a connection failure that says why. A picture's
// declared size is checked before it is decoded, and the decoding runs in the background, so
// the picture reaches its step a frame or more after the reply.
//
// "file://" URLs are read here rather than sent to the network: the app fetches its own
// recording this way. Only files inside the app's data folder are served; any other path, such
// as one named by a web page's download command, fails like a refused connection.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/request_outcome.h"
#include "core/service_config.h"
#include "engine/step.h"
#include "platform/audio_clip.h"
#include "platform/background.h"
#include "platform/http.h"
#include "platform/limits.h"

namespace rehearse {

// Decodes an MP3 body to a clip; nullptr when it does not decode, with the reason in `error`.
using AudioDecoder =
    std::function<AudioClipPtr(const Bytes& body, const std::string& url, std::string& error)>;

class ServiceClient {
 public:
  // When config.ExtraCaFile is set it is handed to the Http if that implements TlsTrust;
  // otherwise, or when the file is refused, an error line is logged. The MP3 decoder lives
  // with the audio code, which core does not reach; the app passes it in.
  ServiceClient(Http& http, Background& background, ServiceConfig config,
                std::filesystem::path dataFolder, AudioDecoder audioDecoder = {});

  const ServiceConfig& config() const { return config_; }

  // URL-encoded, or multipart with the file part first when a file is given.
  Completion<Reply> postForm(std::string url, std::vector<FormField> fields,
                             std::optional<FilePart> file = std::nullopt);
  Completion<Reply> getText(std::string url);
  // The body goes to `file` as it arrives and the reply holds none of it; on a failure the file
  // may hold part of it.
  Completion<Reply> getFile(std::string url, std::filesystem::path file);
  Completion<Reply> getImage(std::string url);
  Completion<Reply> getAudio(std::string url);

 private:
  // What a GET does with a clean reply before its step sees it; it completes `done`, now or
  // later.
  using Finish = std::function<void(Reply reply, Completion<Reply> done)>;
  static HttpRequest getRequest(std::string url, std::size_t maxReplyBytes);
  Completion<Reply> get(std::string url, std::size_t maxReplyBytes, Finish finish);
  Completion<Reply> send(HttpRequest request, Finish finish);
  static void transfer(Http& http, HttpRequest request, Finish finish, Completion<Reply> done);
  static void finishReply(std::string url, HttpResponse response, std::size_t maxReplyBytes,
                          const Finish& finish, Completion<Reply> done);
  static HttpResponse readLocalFile(const HttpRequest& request, const std::filesystem::path& dataFolder);

  Http& http_;
  Background& background_;
  ServiceConfig config_;
  std::filesystem::path dataFolder_;
  AudioDecoder audioDecoder_;
};

// The outcome of a finished exchange, before any decoding; maxReplyBytes is the limit the
// request had, for the reason given when the transfer was stopped.
Reply classify(std::string url, HttpResponse response,
               std::size_t maxReplyBytes = limits::documentReplyBytes);

}  // namespace rehearse
