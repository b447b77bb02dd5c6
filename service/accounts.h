#pragma once

#include "service/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace rehearse::service {

struct User {
  std::int64_t id = 0;
  std::string email;
  std::string name;
};

struct Session {
  std::string token;
  std::string userid;
};

// The identity every API call carries, exactly as it arrived.
struct Credentials {
  std::string deviceid;
  std::string token;
  std::string userid;
};

class Accounts {
 public:
  Accounts(Database& db, int passwordIterations) : db_(db), iterations_(passwordIterations) {}

  // An error text for the person filling in the form, or the new user.
  std::variant<User, std::string> createUser(const std::string& email, const std::string& name,
                                             const std::string& password);
  std::optional<User> findByEmail(const std::string& email);
  std::optional<User> findById(std::int64_t id);

  // A new token for this user on this device; an earlier token of the same device stops working.
  std::optional<Session> signIn(const std::string& email, const std::string& password,
                                const std::string& deviceid);
  // The user only when device, token and user id belong together.
  std::optional<User> authenticate(const Credentials& credentials);

 private:
  Database& db_;
  int iterations_;
};

}  // namespace rehearse::service
