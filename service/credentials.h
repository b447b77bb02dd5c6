#pragma once

#include <string>
#include <string_view>

namespace rehearse::service {

// Password hashes are stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so the
// work factor can grow later without breaking accounts made earlier.
std::string hashPassword(std::string_view password, int iterations);
bool verifyPassword(std::string_view password, std::string_view stored);

// Hex text of `bytes` bytes from OpenSSL's CSPRNG.
std::string randomHex(std::size_t bytes);
// Session tokens are kept only as this digest, so a copied database holds no usable token.
std::string sha256Hex(std::string_view text);

}  // namespace rehearse::service
