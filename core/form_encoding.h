#pragma once
// The two bodies of an HTML form post.
//
// URL-encoded (application/x-www-form-urlencoded), as browsers send a form: fields in the
// caller's order joined by "&", name and value joined by "=", each byte of the UTF-8 text kept
// when it is an ASCII letter or digit or one of "*-._", a blank sent as "+", every other byte
// as "%" and two upper-case hex digits. Values go as given: line breaks are not rewritten, so a
// transcript reaches the service byte for byte.
//
// Multipart (multipart/form-data) with exactly one file part, which goes first, then the text
// fields in order. Each part ends in CRLF; quotes and line breaks in names and the file name are
// written as %22, %0D, %0A, as browsers do. The boundary is random, and a candidate that occurs
// anywhere in the finished body except as its delimiters is drawn again.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace rehearse {

inline constexpr std::string_view urlEncodedContentType = "application/x-www-form-urlencoded";

std::string encodeUrlForm(const std::vector<FormField>& fields);

struct MultipartForm {
  std::string boundary;
  std::string contentType;  // "multipart/form-data; boundary=" + boundary
  Bytes body;
};

// Yields a new candidate boundary at each call.
using BoundarySource = std::function<std::string()>;

// "RehearseFormBoundary" followed by 24 random letters and digits.
std::string randomBoundary();

MultipartForm encodeMultipartForm(const std::vector<FormField>& fields, const FilePart& file,
                                  const BoundarySource& nextBoundary = randomBoundary);

}  // namespace rehearse
