#include "core/service_client.h"

#include "core/url_origin.h"

#include <fstream>
#include <iterator>

#include "core/form_encoding.h"
#include "core/image_decoding.h"
#include "core/tls_trust.h"
#include "core/url_origin.h"
#include "engine/log.h"
#include "platform/limits.h"

namespace rehearse {
namespace {

constexpr std::string_view fileScheme = "file://";

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

HttpResponse refused(std::string errorText) {
  HttpResponse response;
  response.errorText = std::move(errorText);
  return response;
}

std::string inMegabytes(std::size_t bytes) {
  return std::to_string((bytes + limits::megabyte - 1) / limits::megabyte) + " MB";
}

void failPicture(Reply& reply, std::string errorText) {
  reply.outcome = RequestOutcome::dataProcessingFailure;
  reply.errorText = std::move(errorText);
}

// The picture is decoded in the background; the step gets it, or the failure, in a later frame.
void decodeInBackground(Background& background, Reply reply, Completion<Reply> done) {
  auto decoding = std::make_shared<Reply>(std::move(reply));
  background.run([decoding] { decoding->texture = decodeImage(decoding->body, decoding->url); },
                 [decoding, done]() mutable {
                   if (!decoding->texture)
                     failPicture(*decoding, "Cannot decode the picture from " + decoding->url);
                   done.complete(std::move(*decoding));
                 });
}

}  // namespace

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
  auto* trust = dynamic_cast<TlsTrust*>(&http_);
  std::string error;
  if (!trust)
    log::error("ExtraCaFile " + config_.ExtraCaFile + " is set, but this HTTP client has no TLS set-up");
  else if (!trust->addTrustedCaFile(config_.ExtraCaFile, error))
    log::error("ExtraCaFile " + config_.ExtraCaFile + " not used: " + error);
}

Completion<Reply> ServiceClient::postForm(std::string url, std::vector<FormField> fields,
                                          std::optional<FilePart> file) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  if (file) {
    auto form = encodeMultipartForm(fields, *file);
    request.contentType = std::move(form.contentType);
    request.body = std::move(form.body);
  } else {
    auto body = encodeUrlForm(fields);
    request.contentType = urlEncodedContentType;
    request.body.assign(body.begin(), body.end());
  }
  request.fields = std::move(fields);
  request.file = std::move(file);
  request.redirectCheck = [from = request.url](const std::string& target) { return formRedirectRefusal(from, target); };
  return send(std::move(request), {});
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

Completion<Reply> ServiceClient::getAudio(std::string url) {
  return get(std::move(url), limits::audioReplyBytes, [decoder = audioDecoder_](Reply reply, Completion<Reply> done) {
    std::string why;
    if (decoder) reply.clip = decoder(reply.body, reply.url, why);
    if (!reply.clip) {
      reply.outcome = RequestOutcome::dataProcessingFailure;
      reply.errorText = decoder ? "Cannot decode the audio from " + reply.url + " (" +
                                      (why.empty() ? "MP3 expected" : why) + ")"
                                : "No MP3 decoder for " + reply.url;
    }
    done.complete(std::move(reply));
  });
}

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

Completion<Reply> ServiceClient::send(HttpRequest request, Finish finish) {
  Completion<Reply> done;
  // Decoding runs only on a clean reply: an error page is not a picture or a clip.
  auto finished = [done, finish = std::move(finish), limit = request.maxReplyBytes](
                      std::string url, HttpResponse response) mutable {
    Reply reply = classify(std::move(url), std::move(response), limit);
    if (reply.outcome == RequestOutcome::success && finish) finish(std::move(reply), done);
    else done.complete(std::move(reply));
  };
  if (request.method == "GET" && request.url.starts_with(fileScheme)) {
    auto response = readLocalFile(request);
    finished(request.url, std::move(response));
    return done;
  }
  std::string url = request.url;
  http_.send(std::move(request), [finished, url](HttpResponse response) mutable {
    finished(url, std::move(response));
  });
  return done;
}

HttpResponse ServiceClient::readLocalFile(const HttpRequest& request) const {
  const std::string& url = request.url;
  std::filesystem::path given = url.substr(fileScheme.size());
  std::error_code ec;
  // Resolving ".." and links first, so that neither can lead out of the folder.
  auto path = std::filesystem::weakly_canonical(given, ec);
  auto folder = std::filesystem::weakly_canonical(dataFolder_, ec);
  if (ec || dataFolder_.empty() || !given.is_absolute() || !isInside(path, folder))
    return refused("Not served: " + url + " is outside the app's data folder");
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, ec) || !in) return refused("Cannot open " + path.string());
  HttpResponse response;
  if (auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > request.maxReplyBytes) {
    response.tooLarge = true;
    return response;
  }
  if (!request.bodyFile.empty()) {
    std::filesystem::copy_file(path, request.bodyFile, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return refused("Cannot write " + request.bodyFile.string() + ": " + ec.message());
    response.replied = true;
    response.status = 200;
    return response;
  }
  response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return refused("Cannot read " + path.string());
  response.replied = true;
  response.status = 200;
  return response;
}

}  // namespace rehearse
