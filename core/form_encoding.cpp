#include "core/form_encoding.h"

#include <algorithm>
#include <random>

namespace rehearse {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool keptInUrlForm(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

void appendUrlFormEncoded(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (keptInUrlForm(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hexDigits[c >> 4];
      out += hexDigits[c & 0xF];
    }
  }
}

// A quote or a line break would end the header parameter early.
std::string headerParameter(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::string encodeUrlForm(const std::vector<FormField>& fields) {
  std::string out;
  for (const auto& field : fields) {
    if (!out.empty()) out += '&';
    appendUrlFormEncoded(out, field.name);
    out += '=';
    appendUrlFormEncoded(out, field.value);
  }
  return out;
}

std::string randomBoundary() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::string boundary = "RehearseFormBoundary";
  for (int i = 0; i < 24; ++i) boundary += alphabet[pick(generator)];
  return boundary;
}

namespace {

// Sized before it is filled: the file part is a recording of up to an hour, and a body grown
// by doubling would hold up to twice its size, and a copy while it moves.
Bytes multipartBody(std::string_view boundary, const std::vector<FormField>& fields,
                    const FilePart& file) {
  const std::string delimiter = "--" + std::string(boundary) + "\r\n";
  const std::string fileHead = delimiter + "Content-Disposition: form-data; name=\"" +
                               headerParameter(file.field) + "\"; filename=\"" +
                               headerParameter(file.fileName) + "\"\r\nContent-Type: " +
                               file.contentType + "\r\n\r\n";
  std::vector<std::string> fieldHeads;
  std::size_t size = fileHead.size() + file.bytes.size() + 2 + boundary.size() + 6;
  for (const auto& field : fields) {
    fieldHeads.push_back(delimiter + "Content-Disposition: form-data; name=\"" +
                         headerParameter(field.name) + "\"\r\n\r\n");
    size += fieldHeads.back().size() + field.value.size() + 2;
  }
  Bytes body;
  body.reserve(size);
  append(body, fileHead);
  body.insert(body.end(), file.bytes.begin(), file.bytes.end());
  append(body, "\r\n");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    append(body, fieldHeads[i]);
    append(body, fields[i].value);
    append(body, "\r\n");
  }
  append(body, "--" + std::string(boundary) + "--\r\n");
  return body;
}

// The body is checked as a whole, so that a boundary can neither hide inside a value nor
// straddle a value and the text around it.
bool onlyDelimitsParts(std::string_view boundary, const Bytes& body, std::size_t parts) {
  std::size_t found = 0;
  for (auto at = body.begin();
       (at = std::search(at, body.end(), boundary.begin(), boundary.end())) != body.end(); ++at)
    ++found;
  return found == parts + 1;
}

}  // namespace

MultipartForm encodeMultipartForm(const std::vector<FormField>& fields, const FilePart& file,
                                  const BoundarySource& nextBoundary) {
  MultipartForm form;
  do {
    form.boundary = nextBoundary();
    if (form.boundary.empty()) continue;
    form.body = multipartBody(form.boundary, fields, file);
  } while (form.boundary.empty() || !onlyDelimitsParts(form.boundary, form.body, fields.size() + 1));
  form.contentType = "multipart/form-data; boundary=" + form.boundary;
  return form;
}

}  // namespace rehearse
