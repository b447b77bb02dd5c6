#pragma once

#include <string>

namespace rehearse::service {

struct ServiceContext;

// The account --seed-demo makes. Its values are settings: command line first, then the
// environment (REHEARSE_DEMO_EMAIL, REHEARSE_DEMO_PASSWORD), then these defaults.
struct DemoAccount {
  std::string email = "demo@rehearse.test";
  std::string password = "rehearse-demo";
  std::string name = "Demo Student";
};

DemoAccount demoAccountFromEnvironment();

// Creates the demo account unless one with that e-mail exists already (its password is then
// left as it is), with one saved recording shared to the interpreting forum. Returns a line
// for the operator, without the password.
std::string seedDemo(ServiceContext& ctx, const DemoAccount& account);

}  // namespace rehearse::service
