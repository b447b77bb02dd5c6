// The request path that sign-in and the profile take through core, on the simulated runtime,
// leaves no token and no password in the debug log.
#include <gtest/gtest.h>

#include "core/app_core.h"
#include "core/json.h"
#include "core/prefs_keys.h"
#include "core/url_rules.h"
#include "core_probe.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

const std::string service = "http://127.0.0.1:8787/service/";
const std::string password = "pa55 w0rd&!";
const std::string token = "T0K-3n_s3cr3t";

// The shape of the sign-in step: post, log the reply with the token blanked, keep the token.
Step<> signInLike(AppCore& core, std::string deviceId) {
  // Forms are built before the co_await: GCC 12 cannot take a braced list inside one.
  std::vector<FormField> form{{"email", "mei@example.com"}, {"pw", password}, {"deviceid", deviceId}};
  Reply reply = co_await core.service().postForm(service + "api/login.php", form);
  if (formPostFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  logReply("Form upload complete! ", reply);
  Json tree = Json::parse(reply.text());
  if (tree["status_message"].string() != "ok") co_return;
  core.prefs().setString(prefs::token, tree["token"].string());
  core.prefs().setString(prefs::userid, tree["userid"].string());
  core.prefs().save();
}

// The shape of the profile step and of the record GET whose URL carries the identity.
Step<> profileLike(AppCore& core, std::string deviceId) {
  auto& prefs = core.prefs();
  std::vector<FormField> form{
      {"token", prefs.getString(prefs::token)}, {"deviceid", deviceId}, {"userid", prefs.getString(prefs::userid)}};
  Reply reply = co_await core.service().postForm(service + "api/profile.php", form);
  if (formPostFailed(reply)) logFailure(reply);
  else logReply("", reply);

  std::string recordUrl = withIdentity(service + "api/get_speak_vr_practice_record.php?recordid=3",
                                       Identity::of("EN", deviceId, prefs));
  Reply record = co_await core.service().getText(recordUrl);
  if (documentGetFailed(record)) logFailure(record);
  else logReply("", record);
}

TEST(CredentialLog, SignInAndProfileLeaveNoTokenOrPasswordInTheLog) {
  SimHarness h{CORE_TEST_SCENES};
  registerCoreProbe(h.registry());
  AppCore core(h.platform(), ServiceConfig{});
  core.install(h.runtime());
  ASSERT_EQ(h.load("CoreScene"), "");
  h.frame();

  h.http().reply(service + "api/login.php",
                 SimReply::ok(R"({"status_message":"ok","token":")" + token + R"(","userid":"77"})"));
  h.http().reply(service + "api/profile.php",
                 SimReply::ok(R"({"status_message":"ok","username":"Mei","profilepic":"https://s/p.php?token=)" +
                              token + R"("})"));
  // The client's error text quotes the URL, identity suffix and all.
  h.http().replyPrefix(service + "api/get_speak_vr_practice_record.php",
                       SimReply::connectionFailure("Error transferring " + service +
                                                   "api/get_speak_vr_practice_record.php?recordid=3&lang=EN"
                                                   "&deviceid=sim-device-0001&token=" + token +
                                                   "&userid=77 - server replied: Not Found"));

  auto& probe = h.component<CoreProbe>("EventSystem");
  probe.start(signInLike(core, h.device().deviceId));
  h.advance(0.1);
  ASSERT_EQ(core.prefs().getString(prefs::token), token);  // the sign-in really went through
  probe.start(profileLike(core, h.device().deviceId));
  h.advance(0.1);
  ASSERT_EQ(h.http().requests().size(), 3u);

  EXPECT_TRUE(h.logged(R"(Form upload complete! {"status_message":"ok","token":"","userid":"77"})"));
  EXPECT_TRUE(h.logged(R"({"status_message":"ok","username":"Mei","profilepic":"https://s/p.php?token="})"));
  EXPECT_TRUE(h.logContains("server replied: Not Found"));
  for (const std::string& secret : {token, password, std::string("pa55+w0rd%26%21"), std::string("pa55")})
    EXPECT_FALSE(h.logContains(secret)) << secret;
}

}  // namespace
}  // namespace rehearse
