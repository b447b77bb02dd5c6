/*
 * Keeps users and their sessions in the database. createUser validates and stores a password hash;
 * signIn checks the password and issues a token for one device; authenticate later matches that
 * token with the device and user id. The sessions table holds the token's SHA-256 hash, so the
 * plain token exists just in the value that signIn returns. Refusals come back as values: a text
 * from createUser, nothing from the others.
 */
#include "service/accounts.h"

#include "service/credentials.h"
#include "service/timestamp.h"

#include <charconv>

namespace rehearse::service {
namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMinPasswordLength = 8;

// Accepts a positive decimal number that fills the whole text. "12" gives 12; "12x" stops before
// the end, "0" and "-3" are not positive, and a number too large for 64 bits sets an error code,
// so these all give nothing.
std::optional<std::int64_t> parseId(const std::string& text) {
  std::int64_t id = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc{} || p != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

// A check of form: one "@" with text on both sides, no blanks or line breaks, at most 254 bytes.
// "a@b" passes; "@b", "a@" and "a@b@c" do not.
bool plausibleEmail(const std::string& email) {
  auto at = email.find('@');
  return at != std::string::npos && at > 0 && at + 1 < email.size() &&
         email.find('@', at + 1) == std::string::npos &&
         email.find_first_of(" \t\r\n") == std::string::npos && email.size() <= 254;
}

// Reads columns by position, so a query passed here must select id, email and name in that order.
User toUser(const Row& row) { return User{row.integer(0), row.text(1), row.text(2)}; }

}  // namespace

std::variant<User, std::string> Accounts::createUser(const std::string& email,
                                                     const std::string& name,
                                                     const std::string& password) {
  if (!plausibleEmail(email)) return std::string("Please enter a valid e-mail address.");
  if (name.empty() || name.size() > 100)
    return std::string("Please enter your name (up to 100 characters).");
  // Counts bytes, not characters; the message below repeats the number, so change both together.
  if (password.size() < kMinPasswordLength)
    return std::string("The password needs at least 8 characters.");
  // Catches the ordinary duplicate before the password is hashed.
  if (findByEmail(email)) return std::string("An account with this e-mail address already exists.");
  try {
    auto id =
        db_.insert("INSERT INTO users (email, name, password_hash, created) VALUES (?, ?, ?, ?)",
                   {email, name, hashPassword(password, iterations_), utcTimestamp()});
    return User{id, email, name};
  } catch (const DatabaseError&) {
    // Two sign-ups with the same address at once: the UNIQUE constraint decides.
    return std::string("An account with this e-mail address already exists.");
  }
}

std::optional<User> Accounts::findByEmail(const std::string& email) {
  auto row = db_.queryOne("SELECT id, email, name FROM users WHERE email = ?", {email});
  if (!row) return std::nullopt;
  return toUser(*row);
}

std::optional<User> Accounts::findById(std::int64_t id) {
  auto row = db_.queryOne("SELECT id, email, name FROM users WHERE id = ?", {id});
  if (!row) return std::nullopt;
  return toUser(*row);
}

std::optional<Session> Accounts::signIn(const std::string& email, const std::string& password,
                                        const std::string& deviceid) {
  if (deviceid.empty()) return std::nullopt;
  auto row = db_.queryOne("SELECT id, password_hash FROM users WHERE email = ?", {email});
  if (!row || !verifyPassword(password, row->text(1))) return std::nullopt;
  std::string token = randomHex(kTokenBytes);
  // One row per user and device: signing in again overwrites the hash, so the device's earlier
  // token no longer matches. The conflict clause needs a unique key on these two columns.
  db_.execute(
      "INSERT INTO sessions (user_id, device_id, token_hash, created) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (user_id, device_id) DO UPDATE SET token_hash = excluded.token_hash, created = "
      "excluded.created",
      {row->integer(0), deviceid, sha256Hex(token), utcTimestamp()});
  return Session{token, std::to_string(row->integer(0))};
}

std::optional<User> Accounts::authenticate(const Credentials& credentials) {
  auto id = parseId(credentials.userid);
  if (!id || credentials.deviceid.empty() || credentials.token.empty()) return std::nullopt;
  auto row = db_.queryOne(
      "SELECT u.id, u.email, u.name FROM sessions s JOIN users u ON u.id = s.user_id "
      "WHERE s.user_id = ? AND s.device_id = ? AND s.token_hash = ?",
      {*id, credentials.deviceid, sha256Hex(credentials.token)});
  if (!row) return std::nullopt;
  return toUser(*row);
}

}  // namespace rehearse::service
