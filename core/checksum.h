#pragma once
// FNV-1a, 64 bits: a quick fingerprint of bytes the app wrote itself (never a defence against
// someone who wants two inputs to match).
#include <cstdint>
#include <span>

namespace rehearse {

inline constexpr std::uint64_t fnv1a64Start = 14695981039346656037ull;

inline std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes,
                             std::uint64_t hash = fnv1a64Start) {
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

}  // namespace rehearse
