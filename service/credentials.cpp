/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 hashes, checks them again, and makes the random
 * and digest hex strings. hashPassword writes its iteration count and salt into the result;
 * verifyPassword reads them back and repeats the same derivation, so the two must agree on the
 * four fields and their order. A failing OpenSSL call throws, while a malformed stored string is
 * just a failed check.
 */
#include "service/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace rehearse::service {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string toHex(const unsigned char* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 0xF];
  }
  return out;
}

// An empty result doubles as the error: odd length or a pair that is not two hex digits gives no
// bytes, so callers check the size. "0fA0" gives 15 and 160.
std::vector<unsigned char> fromHex(std::string_view hex) {
  std::vector<unsigned char> out;
  if (hex.size() % 2) return out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // from_chars stops quietly at the first character that is no hex digit, so "1g" would pass as
    // 1 without the pointer check.
    if (ec != std::errc{} || p != hex.data() + i + 2) return {};
    out.push_back(static_cast<unsigned char>(value));
  }
  return out;
}

std::vector<unsigned char> pbkdf2(std::string_view password, const std::vector<unsigned char>& salt,
                                  int iterations) {
  std::vector<unsigned char> out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto end = text.find(separator, start);
    // For the last part end is npos, and substr clips the oversized count to what is left. "a$$b"
    // gives three parts, the middle one empty.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
    throw std::runtime_error("no random bytes from OpenSSL");
  return toHex(buffer.data(), buffer.size());
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return toHex(digest, size);
}

std::string hashPassword(std::string_view password, int iterations) {
  std::vector<unsigned char> salt = fromHex(randomHex(kSaltBytes));
  auto hash = pbkdf2(password, salt, iterations);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) +
         "$" + toHex(hash.data(), hash.size());
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  auto parts = split(stored, '$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  int iterations = 0;
  auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (ec != std::errc{} || iterations < 1) return false;
  auto salt = fromHex(parts[2]);
  auto expected = fromHex(parts[3]);
  // The size check also guarantees that the comparison below finds 32 bytes in both buffers.
  if (salt.empty() || expected.size() != kHashBytes) return false;
  auto actual = pbkdf2(password, salt, iterations);
  // CRYPTO_memcmp takes the same time wherever the first difference lies, which memcmp does not
  // promise.
  return CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}

}  // namespace rehearse::service
