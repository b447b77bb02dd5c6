/*
 * Turns HTTP exchanges and reads of local files into a Reply delivered through a Completion. The
 * public operations build a request and hand it to send, which picks the network or the data
 * folder; both paths meet in finishReply, where classify sets the outcome and a success may go on
 * to a decoding step. A post with a file bypasses send and calls transfer once its body is
 * encoded. Callbacks hold copies, shared state or references to the Http and Background objects,
 * not the client, so those two must outlive pending requests while the client need not.
 */
#include "core/service_client.h"

#include "core/url_origin.h"

#include <fstream>

#include "core/files.h"
#include "core/form_encoding.h"
#include "core/image_decoding.h"
#include "core/tls_trust.h"
#include "core/url_origin.h"
#include "engine/log.h"
#include "platform/limits.h"

namespace rehearse {
namespace {

constexpr std::string_view fileScheme = "file://";

// Compares whole path components, so /data/app2/x is not inside /data/app although the text begins
// alike. The folder is a prefix exactly when mismatch has used up all its components; the folder
// itself counts as inside. Both paths must be resolved beforehand, since ".." is compared here as
// an ordinary component.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

// Sets only the error text, which classify keeps in place of its own "No reply" wording.
HttpResponse refused(std::string errorText) {
  HttpResponse response;
  response.errorText = std::move(errorText);
  return response;
}

// Rounds up, so one byte more than 2 MB reads as 3 MB and a limit of a few bytes reads as 1 MB
// rather than 0.
std::string inMegabytes(std::size_t bytes) {
  return std::to_string((bytes + limits::megabyte - 1) / limits::megabyte) + " MB";
}

void failPicture(Reply& reply, std::string errorText) {
  reply.outcome = RequestOutcome::dataProcessingFailure;
  reply.errorText = std::move(errorText);
}

// The picture is decoded in the background; the step gets it, or the failure, in a later frame.
void decodeInBackground(Background& background, Reply reply, Completion<Reply> done) {
  // The first callback writes the texture and the second reads it, so both hold the same Reply
  // through a shared pointer.
  auto decoding = std::make_shared<Reply>(std::move(reply));
  background.run([decoding] { decoding->texture = decodeImage(decoding->body, decoding->url); },
                 [decoding, done]() mutable {
                   if (!decoding->texture)
                     failPicture(*decoding, "Cannot decode the picture from " + decoding->url);
                   done.complete(std::move(*decoding));
                 });
}

}  // namespace

// The order of the tests matters: a stopped transfer may already carry a status and part of a
// body, so it is ruled out first, and the status counts only once a reply is known to have
// arrived. A 404 without error text becomes httpError with "HTTP 404"; a status of 399 or lower is
// a success.
Reply classify(std::string url, HttpResponse response, std::size_t maxReplyBytes) {
  Reply reply;
  reply.url = std::move(url);
  reply.status = response.status;
  reply.body = std::move(response.body);
  reply.errorText = std::move(response.errorText);
  if (response.tooLarge) {
    // Stopped on the way: whatever arrived is not a reply any flow may read.
    reply.outcome = RequestOutcome::connectionFailure;
    reply.errorText = "The reply from " + reply.url + " is larger than the " + inMegabytes(maxReplyBytes) +
                      " allowed; the transfer was stopped";
  } else if (!response.replied) {
    reply.outcome = RequestOutcome::connectionFailure;
    if (reply.errorText.empty()) reply.errorText = "No reply from " + reply.url;
  } else if (response.status >= 400) {
    reply.outcome = RequestOutcome::httpError;
    if (reply.errorText.empty()) reply.errorText = "HTTP " + std::to_string(response.status);
  } else {
    reply.outcome = RequestOutcome::success;
  }
  return reply;
}

ServiceClient::ServiceClient(Http& http, Background& background, ServiceConfig config,
                             std::filesystem::path dataFolder, AudioDecoder audioDecoder)
    : http_(http),
      background_(background),
      config_(std::move(config)),
      dataFolder_(std::move(dataFolder)),
      audioDecoder_(std::move(audioDecoder)) {
  if (config_.ExtraCaFile.empty()) return;
  // The trust set-up is not part of Http itself, so it is looked for at run time. Either failure
  // below costs a log line and construction goes on.
  auto* trust = dynamic_cast<TlsTrust*>(&http_);
  std::string error;
  if (!trust)
    log::error("ExtraCaFile " + config_.ExtraCaFile + " is set, but this HTTP client has no TLS set-up");
  else if (!trust->addTrustedCaFile(config_.ExtraCaFile, error))
    log::error("ExtraCaFile " + config_.ExtraCaFile + " not used: " + error);
}

Completion<Reply> ServiceClient::postForm(std::string url, std::vector<FormField> fields,
                                          std::optional<FilePart> file) {
  // No reply limit is set for a post, so the default of HttpRequest applies.
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.fields = std::move(fields);
  request.file = std::move(file);
  // Has to follow the assignment of request.url, because the capture copies it here. The lambda
  // needs its own copy: the request is moved away before a redirect can arrive.
  request.redirectCheck = [from = request.url](const std::string& target) { return formRedirectRefusal(from, target); };
  if (!request.file) {
    auto body = encodeUrlForm(request.fields);
    request.contentType = urlEncodedContentType;
    request.body.assign(body.begin(), body.end());
    return send(std::move(request), {});
  }
  // A file part is a recording, as large as an hour of speech: its body is made off the frame.
  Completion<Reply> done;
  auto encoding = std::make_shared<HttpRequest>(std::move(request));
  // The exchange starts only in the second callback, when the body is complete. The file is known
  // to be present, since a request without one has returned above.
  background_.run(
      [encoding] {
        auto form = encodeMultipartForm(encoding->fields, *encoding->file);
        encoding->contentType = std::move(form.contentType);
        encoding->body = std::move(form.body);
      },
      [&http = http_, encoding, done] { transfer(http, std::move(*encoding), {}, done); });
  return done;
}

Completion<Reply> ServiceClient::getText(std::string url) {
  return get(std::move(url), limits::documentReplyBytes, {});
}

Completion<Reply> ServiceClient::getFile(std::string url, std::filesystem::path file) {
  HttpRequest request = getRequest(std::move(url), limits::downloadReplyBytes);
  request.bodyFile = std::move(file);
  return send(std::move(request), {});
}

Completion<Reply> ServiceClient::getImage(std::string url) {
  return get(std::move(url), limits::pictureReplyBytes, [&background = background_](Reply reply, Completion<Reply> done) {
    // A small body can declare a huge picture, so the claimed size is tested before memory is
    // spent on its pixels. Both refusals fall through to complete the reply at once. An acceptable
    // picture returns early instead, because its completion then belongs to the background work.
    auto size = declaredPictureSize(reply.body);
    if (!size) {
      failPicture(reply, "Cannot decode the picture from " + reply.url + " (PNG or JPEG expected)");
    } else if (!withinPictureLimits(*size)) {
      failPicture(reply, "The picture from " + reply.url + " declares " + std::to_string(size->width) +
                             " x " + std::to_string(size->height) + " pixels, more than the " +
                             std::to_string(limits::pictureSide) + " x " +
                             std::to_string(limits::pictureSide) + " allowed; not decoded");
    } else {
      decodeInBackground(background, std::move(reply), std::move(done));
      return;
    }
    done.complete(std::move(reply));
  });
}

// Decoded in the background: a recording may be an hour long.
Completion<Reply> ServiceClient::getAudio(std::string url) {
  return get(std::move(url), limits::audioReplyBytes, [&background = background_, decoder = audioDecoder_](
                                                          Reply reply, Completion<Reply> done) {
    struct Decoding {
      Reply reply;
      std::string why;
    };
    auto decoding = std::make_shared<Decoding>(Decoding{std::move(reply), {}});
    background.run(
        [decoding, decoder] {
          // With an empty decoder the clip stays null, and the next callback reports that case
          // apart from a body that did not decode.
          if (decoder) decoding->reply.clip = decoder(decoding->reply.body, decoding->reply.url, decoding->why);
        },
        [decoding, decoder, done]() mutable {
          Reply& decoded = decoding->reply;
          if (!decoded.clip) {
            decoded.outcome = RequestOutcome::dataProcessingFailure;
            decoded.errorText = decoder ? "Cannot decode the audio from " + decoded.url + " (" +
                                              (decoding->why.empty() ? "MP3 expected" : decoding->why) + ")"
                                        : "No MP3 decoder for " + decoded.url;
          }
          done.complete(std::move(decoded));
        });
  });
}

// The limit travels inside the request, so the transfer, the local read and the error text work
// from the same number.
HttpRequest ServiceClient::getRequest(std::string url, std::size_t maxReplyBytes) {
  HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.maxReplyBytes = maxReplyBytes;
  return request;
}

Completion<Reply> ServiceClient::get(std::string url, std::size_t maxReplyBytes, Finish finish) {
  return send(getRequest(std::move(url), maxReplyBytes), std::move(finish));
}

// Decoding runs only on a clean reply: an error page is not a picture or a clip.
void ServiceClient::finishReply(std::string url, HttpResponse response, std::size_t maxReplyBytes,
                                const Finish& finish, Completion<Reply> done) {
  Reply reply = classify(std::move(url), std::move(response), maxReplyBytes);
  // One side completes done: the finish when it is called, this function otherwise. The test of
  // finish is needed because calling an empty std::function throws.
  if (reply.outcome == RequestOutcome::success && finish) finish(std::move(reply), done);
  else done.complete(std::move(reply));
}

void ServiceClient::transfer(Http& http, HttpRequest request, Finish finish, Completion<Reply> done) {
  // Both values are copied out first, because the request is moved into the call below and its
  // fields can't be relied on afterwards.
  std::string url = request.url;
  const std::size_t limit = request.maxReplyBytes;
  http.send(std::move(request), [done, finish = std::move(finish), url, limit](HttpResponse response) mutable {
    finishReply(url, std::move(response), limit, finish, done);
  });
}

Completion<Reply> ServiceClient::send(HttpRequest request, Finish finish) {
  // The copy returned to the caller and those captured by the callbacks stand for the same
  // completion.
  Completion<Reply> done;
  // The app's own files are read in the background too: a recording may be an hour long.
  if (request.method == "GET" && request.url.starts_with(fileScheme)) {
    struct Reading {
      HttpRequest request;
      HttpResponse response;
    };
    auto reading = std::make_shared<Reading>(Reading{std::move(request), {}});
    background_.run([reading, folder = dataFolder_] { reading->response = readLocalFile(reading->request, folder); },
                    [reading, finish = std::move(finish), done] {
                      // Local reads end in the same function as network replies, so a recording
                      // from disk is classified and decoded like a downloaded one.
                      finishReply(reading->request.url, std::move(reading->response),
                                  reading->request.maxReplyBytes, finish, done);
                    });
    return done;
  }
  transfer(http_, std::move(request), std::move(finish), done);
  return done;
}

HttpResponse ServiceClient::readLocalFile(const HttpRequest& request,
                                          const std::filesystem::path& dataFolder) {
  const std::string& url = request.url;
  std::filesystem::path given = url.substr(fileScheme.size());
  std::error_code ec;
  // Resolving ".." and links first, so that neither can lead out of the folder.
  auto path = std::filesystem::weakly_canonical(given, ec);
  auto folder = std::filesystem::weakly_canonical(dataFolder, ec);
  if (ec || dataFolder.empty() || !given.is_absolute() || !isInside(path, folder))
    return refused("Not served: " + url + " is outside the app's data folder");
  // The temporary stream only tests that the file opens, and closes again at once.
  if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path))
    return refused("Cannot open " + path.string());
  HttpResponse response;
  // A file of exactly maxReplyBytes passes; one byte more is reported as tooLarge, which classify
  // turns into the message about the limit.
  if (auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > request.maxReplyBytes) {
    response.tooLarge = true;
    return response;
  }
  if (!request.bodyFile.empty()) {
    // Without overwrite_existing a second download to the same name would fail.
    std::filesystem::copy_file(path, request.bodyFile, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return refused("Cannot write " + request.bodyFile.string() + ": " + ec.message());
    response.replied = true;
    response.status = 200;
    return response;
  }
  auto bytes = readWholeFile(path);
  if (!bytes) return refused("Cannot read " + path.string());
  response.body = std::move(*bytes);
  response.replied = true;
  response.status = 200;
  return response;
}

}  // namespace rehearse
