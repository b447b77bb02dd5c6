#include "core/redaction.h"

#include <array>

namespace rehearse {
namespace {

constexpr std::array<std::string_view, 3> secretNames{"token", "pw", "password"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// End of the JSON string whose opening quote is at `open`: the position after its closing quote.
std::size_t endOfString(std::string_view text, std::size_t open) {
  for (std::size_t at = open + 1; at < text.size(); ++at) {
    if (text[at] == '\\') ++at;
    else if (text[at] == '"') return at + 1;
  }
  return text.size();
}

// End of a bare JSON value (number, true, null, ...): the next separator.
std::size_t endOfScalar(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
         !isBlank(text[at]))
    ++at;
  return at;
}

// If a JSON member named `name` starts at `at` (its opening quote), the span of its value.
bool jsonSecretValue(std::string_view text, std::size_t at, std::string_view name,
                     std::size_t& valueBegin, std::size_t& valueEnd) {
  if (text.substr(at, name.size() + 2) != "\"" + std::string(name) + "\"") return false;
  std::size_t colon = skipBlanks(text, at + name.size() + 2);
  if (colon >= text.size() || text[colon] != ':') return false;
  valueBegin = skipBlanks(text, colon + 1);
  if (valueBegin >= text.size() || text[valueBegin] == '{' || text[valueBegin] == '[') return false;
  valueEnd = text[valueBegin] == '"' ? endOfString(text, valueBegin) : endOfScalar(text, valueBegin);
  return true;
}

// If a parameter `name=` starts at `at`, the span of its value.
bool parameterSecretValue(std::string_view text, std::size_t at, std::string_view name,
                          std::size_t& valueBegin, std::size_t& valueEnd) {
  bool startsParameter = at == 0 || text[at - 1] == '?' || text[at - 1] == '&' ||
                         text[at - 1] == '"' || isBlank(text[at - 1]);
  if (!startsParameter || text.substr(at, name.size() + 1) != std::string(name) + "=") return false;
  valueBegin = valueEnd = at + name.size() + 1;
  while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != '#' &&
         text[valueEnd] != '"' && text[valueEnd] != '\'' && !isBlank(text[valueEnd]))
    ++valueEnd;
  return true;
}

}  // namespace

std::string redactCredentials(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t begin = 0, end = 0;
    bool found = false;
    for (auto name : secretNames) {
      if (jsonSecretValue(text, at, name, begin, end)) {
        out.append(text.substr(at, begin - at)).append("\"\"");
        found = true;
      } else if (parameterSecretValue(text, at, name, begin, end)) {
        out.append(text.substr(at, begin - at));
        found = true;
      }
      if (found) break;
    }
    if (found) at = end;
    else out += text[at++];
  }
  return out;
}

}  // namespace rehearse
