/*
 * Pins down the exact bytes that the URL-encoded and multipart form encoders produce. The
 * multipart tests pass in a scripted list of boundaries, which makes the whole body predictable
 * and lets a test force a boundary to be drawn again. Random boundaries are checked only for their
 * shape and for repeats. The last test encodes with the default boundary source and reads the body
 * back through a small parser written here, so that encoder and check share no code.
 */
#include "core/form_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

namespace rehearse {
namespace {

using namespace std::string_literals;

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes asBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Hands out the candidates in order. The position is held by a shared pointer, so copies of the
// callable continue one sequence instead of restarting it. Drawing more often than there are
// candidates makes at() throw and fails the test, so a list of one also proves that no second draw
// took place.
BoundarySource boundaries(std::vector<std::string> candidates) {
  auto next = std::make_shared<std::size_t>(0);
  return [candidates, next] { return candidates.at((*next)++); };
}

TEST(UrlForm, EncodesLikeABrowserForm) {
  std::vector<FormField> fields{
      {"email", "a+b@x.com"},
      {"pw", "p&ss=w\xC3\xB6rd ok"},
      {"deviceid", "~id*-._!'()"},
      {"empty", ""},
      {"two words", "100%"},
  };
  // Letters, digits and "*-._" stay as they are, a space becomes "+", and other bytes become "%"
  // with two uppercase hex digits. A literal "+" therefore has to become %2B, or it would read
  // back as a space. Text is escaped byte by byte: the two UTF-8 bytes C3 B6 give %C3%B6.
  EXPECT_EQ(encodeUrlForm(fields),
            "email=a%2Bb%40x.com"
            "&pw=p%26ss%3Dw%C3%B6rd+ok"
            "&deviceid=%7Eid*-._%21%27%28%29"
            "&empty="
            "&two+words=100%25");
}

TEST(UrlForm, KeepsFieldOrderAndRepeatsAndLineBreaks) {
  std::vector<FormField> fields{{"z", "1"}, {"a", "2"}, {"z", "3"}, {"text", "one\ntwo\r\n"}};
  // Both z fields survive in place, so fields must not pass through a map. Line breaks are not
  // normalised: a lone "\n" stays %0A, while "\r\n" gives %0D%0A.
  EXPECT_EQ(encodeUrlForm(fields), "z=1&a=2&z=3&text=one%0Atwo%0D%0A");
  EXPECT_EQ(encodeUrlForm({}), "");
}

TEST(MultipartForm, FixtureBodyByteForByte) {
  // The s suffix makes a std::string of the full length; as a plain literal the content would end
  // at its NUL byte. The content also ends in "\r\n--", the start of a delimiter, which must come
  // through unchanged.
  FilePart file{"audio", "presentation0.mp3", asBytes("ID3\0\x01\r\n--"s)};
  std::vector<FormField> fields{{"deviceid", "d-1"}, {"audiotext", "line one\nline two\n"}, {"vrmode", "no"}};
  auto form = encodeMultipartForm(fields, file, boundaries({"XyZ"}));
  EXPECT_EQ(form.contentType, "multipart/form-data; boundary=XyZ");
  // The file part comes before the fields, and only it has a Content-Type. The CRLF ahead of each
  // delimiter belongs to the delimiter, which is why audiotext shows its own "\n" followed by
  // "\r\n".
  EXPECT_EQ(asText(form.body),
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"audio\"; filename=\"presentation0.mp3\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n"
            "ID3\0\x01\r\n--\r\n"
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"deviceid\"\r\n"
            "\r\n"
            "d-1\r\n"
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"audiotext\"\r\n"
            "\r\n"
            "line one\nline two\n\r\n"
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"vrmode\"\r\n"
            "\r\n"
            "no\r\n"
            "--XyZ--\r\n"s);
}

TEST(MultipartForm, QuotesAndLineBreaksInNamesCannotEndTheHeader) {
  FilePart file{"f\"ile", "a\r\nb\".mp3", asBytes("x")};
  auto form = encodeMultipartForm({{"n\"\n", "v"}}, file, boundaries({"B"}));
  std::string body = asText(form.body);
  // A raw quote would close the parameter and a raw CR or LF would start a new header line, so
  // names and file names carry them as %22, %0D and %0A.
  EXPECT_NE(body.find("name=\"f%22ile\"; filename=\"a%0D%0Ab%22.mp3\"\r\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"n%22%0A\"\r\n"), std::string::npos);
}

TEST(MultipartForm, BoundaryFoundInTheBodyIsDrawnAgain) {
  FilePart file{"audio", "presentation0.mp3", asBytes("..ID3..")};
  // In the file's bytes; in a value; across the end of a value and the line break after it.
  auto form = encodeMultipartForm({{"note", "ab"}, {"x", "see Q7 here"}}, file,
                                  boundaries({"ID3", "Q7", "b\r\n", "Fine"}));
  // Three draws are rejected: "ID3" is in "..ID3..", "Q7" is in "see Q7 here", and "b\r\n" appears
  // only once the value "ab" is joined to the CRLF after it. The last one shows that looking
  // through the values one by one is not enough.
  EXPECT_EQ(form.boundary, "Fine");
  EXPECT_EQ(form.contentType, "multipart/form-data; boundary=Fine");
}

TEST(MultipartForm, RandomBoundariesDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto boundary = randomBoundary();
    EXPECT_TRUE(std::regex_match(boundary, std::regex("RehearseFormBoundary[A-Za-z0-9]{24}"))) << boundary;
    seen.insert(boundary);
  }
  // The set drops duplicates, so one repeated boundary would leave fewer than 50.
  EXPECT_EQ(seen.size(), 50u);
}

// An independent reading of multipart/form-data as a service would do it: split at the
// delimiter lines, read each part's headers, take the content up to the CRLF before the next.
struct ParsedPart {
  std::string name;
  // Optional so that a missing parameter can be told from an empty one; plain fields must have
  // neither this nor a content type.
  std::optional<std::string> fileName;
  std::optional<std::string> contentType;
  std::string content;
};

std::optional<std::string> headerValue(const std::string& headers, const std::string& parameter) {
  std::smatch match;
  // The leading "; " keeps a search for name from matching the end of filename. The value runs to
  // the next quote, which works because the encoder escapes quotes inside names.
  if (std::regex_search(headers, match, std::regex("; " + parameter + "=\"([^\"]*)\"")))
    return match[1].str();
  return std::nullopt;
}

// Malformed input gives an empty list, which the caller's check on the number of parts turns into
// a failure.
std::vector<ParsedPart> parseMultipart(const std::string& contentType, const std::string& body) {
  const std::string prefix = "multipart/form-data; boundary=";
  if (contentType.rfind(prefix, 0) != 0) return {};
  const std::string delimiter = "--" + contentType.substr(prefix.size());
  std::vector<ParsedPart> parts;
  if (body.rfind(delimiter + "\r\n", 0) != 0) return {};
  std::size_t at = delimiter.size() + 2;
  while (true) {
    auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) return {};
    std::string headers = body.substr(at, headersEnd - at);
    // The search starts where the content starts, so an empty value is found at once: next equals
    // headersEnd + 4 and the content has length 0.
    auto next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) return {};
    ParsedPart part;
    part.name = headerValue(headers, "name").value_or("?");
    part.fileName = headerValue(headers, "filename");
    std::smatch type;
    if (std::regex_search(headers, type, std::regex("\r\nContent-Type: ([^\r]*)")))
      part.contentType = type[1].str();
    part.content = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(part);
    at = next + 2 + delimiter.size();
    // The closing delimiter counts only when its CRLF ends the body; with bytes after it, the next
    // check fails and the result is empty.
    if (body.compare(at, 4, "--\r\n") == 0 && at + 4 == body.size()) return parts;
    if (body.compare(at, 2, "\r\n") != 0) return {};
    at += 2;
  }
}

TEST(MultipartForm, ParsesBackToTheSameFieldsAndFile) {
  Bytes audio;
  // Each byte value four times, 1024 bytes, and then the first characters of a delimiter, so the
  // content ends in a near match.
  for (int round = 0; round < 4; ++round)
    for (int byte = 0; byte < 256; ++byte) audio.push_back(static_cast<std::uint8_t>(byte));
  const std::string crlfDashes = "\r\n--";
  audio.insert(audio.end(), crlfDashes.begin(), crlfDashes.end());
  FilePart file{"audio", "presentation0.mp3", audio};
  std::vector<FormField> fields{{"deviceid", "dev 1"},
                                {"token", "t&k=n+"},
                                {"module", "3"},
                                {"ex", "ex1_"},
                                {"audiotext", "你好\r\n--not a boundary\n"},
                                {"empty", ""}};

  auto form = encodeMultipartForm(fields, file);
  auto parts = parseMultipart(form.contentType, asText(form.body));

  // An assertion that stops the test, since the checks below index parts; the extra one is the
  // file, which shifts field i to part i + 1.
  ASSERT_EQ(parts.size(), fields.size() + 1);
  EXPECT_EQ(parts[0].name, "audio");
  EXPECT_EQ(parts[0].fileName, "presentation0.mp3");
  EXPECT_EQ(parts[0].contentType, "application/octet-stream");
  EXPECT_EQ(asBytes(parts[0].content), audio);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(parts[i + 1].name, fields[i].name);
    EXPECT_EQ(parts[i + 1].content, fields[i].value);
    EXPECT_FALSE(parts[i + 1].fileName.has_value());
    EXPECT_FALSE(parts[i + 1].contentType.has_value());
  }
}

}  // namespace
}  // namespace rehearse
