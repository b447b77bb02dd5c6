// HTTPS with the self-signed pair that ./dev setup makes.
#include "service_fixture.h"

namespace rehearse::service::testing {
namespace {

std::filesystem::path tlsDir() { return sourceDir() / "build" / "tls"; }

class Https : public ServiceTest {
 protected:
  // The skip comes before the base SetUp, so the fixture is not set up with a certificate that is
  // not there. Overriding SetUp means the base version has to be called explicitly.
  void SetUp() override {
    if (!std::filesystem::is_regular_file(tlsDir() / "cert.pem"))
      GTEST_SKIP() << "no TLS pair in " << tlsDir() << ": run ./dev setup";
    ServiceTest::SetUp();
  }
  void adjust(ServiceConfig& config) override {
    config.tlsCert = tlsDir() / "cert.pem";
    config.tlsKey = tlsDir() / "key.pem";
  }
  std::unique_ptr<httplib::SSLClient> secureClient() const {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
    // A self-signed certificate is its own issuer, so naming it as the CA file lets verification
    // stay on. The handshake then also fails if the certificate does not cover 127.0.0.1.
    c->set_ca_cert_path((tlsDir() / "cert.pem").c_str());
    c->enable_server_certificate_verification(true);
    return c;
  }
};

TEST_F(Https, ServesTheApiAndPagesWithSecureAddressesAndCommands) {
  ctx_->accounts.createUser("ann@example.org", "Ann", "long enough");
  auto client = secureClient();
  auto& c = *client;
  auto signIn = c.Post(
      "/service/api/login.php",
      httplib::Params{{"email", "ann@example.org"}, {"pw", "long enough"}, {"deviceid", "d"}});
  ASSERT_TRUE(signIn) << httplib::to_string(signIn.error());
  auto session = nlohmann::json::parse(signIn->body);
  ASSERT_EQ(session["status_message"], "ok");

  auto catalogue = nlohmann::json::parse(c.Get("/service/interpreting_new.json")->body);
  // The port is the fixture's usual one; the scheme is what has to change in the addresses the
  // service writes.
  std::string origin = "https://127.0.0.1:" + std::to_string(port_);
  EXPECT_EQ(catalogue["baseURL"], origin + "/service/");
  EXPECT_EQ(catalogue["Media_baseURL"], origin + "/media/");

  auto menu =
      c.Get("/service/menu.php?lang=EN&deviceid=d&token=" + session["token"].get<std::string>() +
            "&userid=" + session["userid"].get<std::string>());
  ASSERT_TRUE(menu);
  // Over HTTPS the open and download commands take their "s" forms, while close and signout have a
  // single form.
  for (const char* link : {"href=\"close://menu\"", "href=\"opens://", "href=\"pops://",
                           "href=\"downloads://", "href=\"signout://\""})
    EXPECT_NE(menu->body.find(link), std::string::npos) << link;
  EXPECT_EQ(menu->body.find("href=\"open://"), std::string::npos);
}

TEST_F(Https, PlainHttpToTheSecurePortGetsNoReply) {
  // client() speaks unencrypted HTTP, which the TLS handshake cannot accept. The check allows a
  // dropped connection as well as an error reply; only a 200 fails.
  auto res = client().Get("/service/speaking.json");
  EXPECT_FALSE(res && res->status == 200);
}

}  // namespace
}  // namespace rehearse::service::testing
