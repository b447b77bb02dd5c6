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
#include "platform/http.h"

namespace rehearse {

// Decodes an MP3 body to a clip; nullptr when it does not decode.
using AudioDecoder = std::function<AudioClipPtr(const Bytes& body, const std::string& url)>;

class ServiceClient {
 public:
  // When config.ExtraCaFile is set it is handed to the Http if that implements TlsTrust;
  // otherwise, or when the file is refused, an error line is logged. The MP3 decoder lives
  // with the audio code, which core does not reach; the app passes it in.
  ServiceClient(Http& http, ServiceConfig config, std::filesystem::path dataFolder,
                AudioDecoder audioDecoder = {});

  const ServiceConfig& config() const { return config_; }

  // URL-encoded, or multipart with the file part first when a file is given.
  Completion<Reply> postForm(std::string url, std::vector<FormField> fields,
                             std::optional<FilePart> file = std::nullopt);
  Completion<Reply> getText(std::string url);
  Completion<Reply> getBytes(std::string url);
  Completion<Reply> getImage(std::string url);
  Completion<Reply> getAudio(std::string url);

 private:
  using Finish = std::function<void(Reply&)>;
  Completion<Reply> get(std::string url, Finish finish);
  Completion<Reply> send(HttpRequest request, Finish finish);
  HttpResponse readLocalFile(const std::string& url) const;

  Http& http_;
  ServiceConfig config_;
  std::filesystem::path dataFolder_;
  AudioDecoder audioDecoder_;
};

// The outcome of a finished exchange, before any decoding.
Reply classify(std::string url, HttpResponse response);

}  // namespace rehearse
