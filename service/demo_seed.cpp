#include "service/demo_seed.h"

#include "service/service_context.h"

#include <cstdlib>
#include <stdexcept>

namespace rehearse::service {

DemoAccount demoAccountFromEnvironment() {
  DemoAccount account;
  if (const char* email = std::getenv("REHEARSE_DEMO_EMAIL"); email && *email)
    account.email = email;
  if (const char* password = std::getenv("REHEARSE_DEMO_PASSWORD"); password && *password)
    account.password = password;
  return account;
}

std::string seedDemo(ServiceContext& ctx, const DemoAccount& account) {
  if (ctx.accounts.findByEmail(account.email))
    return "demo account " + account.email + " already exists";
  auto created = ctx.accounts.createUser(account.email, account.name, account.password);
  if (auto* error = std::get_if<std::string>(&created))
    throw std::runtime_error("cannot create the demo account: " + *error);
  return "demo account " + account.email + " created";
}

}  // namespace rehearse::service
