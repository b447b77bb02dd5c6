#pragma once
// Characters of UTF-8 text, where a rule speaks of characters rather than bytes: a character is
// a lead byte and the continuation bytes (10xxxxxx) that follow it.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace rehearse {

inline bool isUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A three-byte CJK character counts once.
inline std::size_t utf8Length(std::string_view text) {
  auto leads = std::ranges::count_if(text, [](char c) { return !isUtf8Continuation(c); });
  return static_cast<std::size_t>(leads);
}

}  // namespace rehearse
