// The two form encoders over any fields a flow can send (typed e-mail addresses, transcripts,
// ids from replies): the URL-encoded body decodes to exactly the fields in their order, and the
// multipart body's boundary occurs only as its delimiters, whatever boundary candidates come
// first, so no value can end its part early or forge another.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/form_encoding.h"

namespace {

using rehearse::FormField;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reading a service does of an application/x-www-form-urlencoded body.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      check(i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0);
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      check(text[i] != '&' && text[i] != '=');
      out += text[i];
    }
  }
  return out;
}

std::vector<FormField> fieldsOf(const std::string& body) {
  std::vector<FormField> fields;
  if (body.empty()) return fields;
  std::size_t from = 0;
  while (true) {
    std::size_t end = std::min(body.find('&', from), body.size());
    std::string_view pair(body.data() + from, end - from);
    auto equals = pair.find('=');
    check(equals != std::string_view::npos);
    fields.push_back({decoded(pair.substr(0, equals)), decoded(pair.substr(equals + 1))});
    if (end == body.size()) break;
    from = end + 1;
  }
  return fields;
}

std::size_t occurrences(const rehearse::Bytes& body, const std::string& needle) {
  std::size_t found = 0;
  for (auto at = body.begin(); (at = std::search(at, body.end(), needle.begin(), needle.end())) != body.end(); ++at)
    ++found;
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<FormField> fields;
  std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 6);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = input.ConsumeRandomLengthString(64);
    fields.push_back({name, input.ConsumeRandomLengthString(512)});
  }
  // An empty field list has an empty body, which reads as no fields at all.
  if (!fields.empty()) {
    std::string body = rehearse::encodeUrlForm(fields);
    check(fieldsOf(body) == fields);
  }

  rehearse::FilePart file;
  file.field = input.ConsumeRandomLengthString(32);
  file.fileName = input.ConsumeRandomLengthString(64);
  std::string fileBytes = input.ConsumeRandomLengthString(1024);
  file.bytes.assign(fileBytes.begin(), fileBytes.end());
  // Candidates from the input first (they may collide with the body on purpose), then random
  // ones, as the app draws them.
  std::vector<std::string> candidates;
  // Letters and digits, as a boundary is made of: only a collision is of interest here.
  while (candidates.size() < 4 && input.remaining_bytes() > 0) {
    std::string candidate = input.ConsumeRandomLengthString(40);
    for (char& c : candidate) c = "ab01-AZ"[static_cast<unsigned char>(c) % 7];
    candidates.push_back(candidate);
  }
  std::size_t next = 0;
  auto source = [&] { return next < candidates.size() ? candidates[next++] : rehearse::randomBoundary(); };
  auto form = rehearse::encodeMultipartForm(fields, file, source);
  check(form.contentType == "multipart/form-data; boundary=" + form.boundary);
  check(!form.boundary.empty());
  check(occurrences(form.body, form.boundary) == fields.size() + 2);
  std::string closing = "--" + form.boundary + "--\r\n";
  check(form.body.size() >= closing.size() &&
        std::equal(closing.begin(), closing.end(), form.body.end() - std::ptrdiff_t(closing.size())));
  check(std::search(form.body.begin(), form.body.end(), file.bytes.begin(), file.bytes.end()) != form.body.end());
  return 0;
}
