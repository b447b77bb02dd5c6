#pragma once
// The HTTP client the app stands on. A request is handed over whole (the service client has
// already encoded its body) and its completion is called later, on the UI thread, between
// frames; the runtime behind it decides how (a network stack, or a script in tests).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/limits.h"

namespace rehearse {

using Bytes = std::vector<std::uint8_t>;

struct FormField {
  std::string name;
  std::string value;
  bool operator==(const FormField&) const = default;
};

struct FilePart {
  std::string field;
  std::string fileName;
  Bytes bytes;
  std::string contentType = "application/octet-stream";
  bool operator==(const FilePart&) const = default;
};

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  // What goes on the wire: empty for a GET.
  std::string contentType;
  Bytes body;
  // The same form as the caller built it, kept beside the encoded body so that a recording
  // runtime can show fields in order without parsing the body again.
  std::vector<FormField> fields;
  std::optional<FilePart> file;
  // The runtime stops the transfer as soon as the body grows past this, and reports tooLarge.
  std::size_t maxReplyBytes = limits::documentReplyBytes;
  // When set, the body is written to this file (created or emptied first) as it arrives
  // instead of being held in HttpResponse::body. A file that cannot be written ends the
  // transfer as a missing reply whose error text names the file.
  std::filesystem::path bodyFile;
  // Asked before each redirect is followed, with its absolute target: empty to follow it, or
  // why it is refused; the transfer then ends as a missing reply with that text. When unset the
  // client follows redirects by its own policy.
  std::function<std::string(const std::string& target)> redirectCheck;
};

struct HttpResponse {
  // False when no HTTP reply arrived at all (refused, unreachable, TLS failure, cut off).
  bool replied = false;
  int status = 0;
  Bytes body;
  // The client's own description of what went wrong; empty on a clean 2xx reply.
  std::string errorText;
  // The body grew past the request's maxReplyBytes and the transfer was stopped; body is empty.
  bool tooLarge = false;
};

class Http {
 public:
  virtual ~Http() = default;
  virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

}  // namespace rehearse
