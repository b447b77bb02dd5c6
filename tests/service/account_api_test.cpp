/*
 * Drives sign-in, profile and the activity log over HTTP and checks each outcome in the JSON
 * reply, in the database behind it, or in the request log. A test either creates a user directly
 * through ctx_->accounts and signs in by hand, or calls signUp and sends the token, deviceid and
 * userid it got back through credentials(). Refusals are tested with tables of forms posted one
 * after another. Where a refused request could have left a row behind, the test ends by counting
 * the table.
 */
#include "service_fixture.h"

namespace rehearse::service::testing {
namespace {

class AccountApi : public ServiceTest {};

TEST_F(AccountApi, SignInAnswersOkWithTokenAndUseridAsStrings) {
  ctx_->accounts.createUser("ann@example.org", "Ann", "correct horse");
  int status = 0;
  // The password holds a space, which form encoding has to escape, so an ok answer also shows that
  // the value is decoded unchanged.
  auto reply =
      post("/service/api/login.php",
           {{"email", "ann@example.org"}, {"pw", "correct horse"}, {"deviceid", "d1"}}, &status);
  EXPECT_EQ(status, 200);
  ASSERT_TRUE(reply.is_object());
  // The size has to be read before the lookups below: operator[] on a non-const json object
  // inserts a null member for a missing key, which would change the count.
  EXPECT_EQ(reply.size(), 3u);
  EXPECT_EQ(reply["status_message"], "ok");
  // A missing token shows up here as null. The ASSERT matters, because get<std::string>() on a
  // null throws instead of reporting a failed check.
  ASSERT_TRUE(reply["token"].is_string());
  EXPECT_GE(reply["token"].get<std::string>().size(), 32u);
  ASSERT_TRUE(reply["userid"].is_string());
  EXPECT_FALSE(reply["userid"].get<std::string>().empty());
}

TEST_F(AccountApi, RefusedSignInsCarryAMessageOtherThanOk) {
  ctx_->accounts.createUser("ann@example.org", "Ann", "correct horse");
  // In order: wrong password, unknown address, empty password, empty address, no deviceid at all,
  // and quotes that would change an SQL condition if they were pasted into the statement text.
  const httplib::Params cases[] = {
      {{"email", "ann@example.org"}, {"pw", "wrong horse"}, {"deviceid", "d1"}},
      {{"email", "nobody@example.org"}, {"pw", "correct horse"}, {"deviceid", "d1"}},
      {{"email", "ann@example.org"}, {"pw", ""}, {"deviceid", "d1"}},
      {{"email", ""}, {"pw", "correct horse"}, {"deviceid", "d1"}},
      {{"email", "ann@example.org"}, {"pw", "correct horse"}},
      {{"email", "ann@example.org' OR '1'='1"}, {"pw", "x' OR '1'='1"}, {"deviceid", "d1"}},
  };
  for (const auto& form : cases) {
    int status = 0;
    auto reply = post("/service/api/login.php", form, &status);
    ASSERT_TRUE(reply.is_object());
    // This check is what catches a missing message: a null also differs from "ok", so the next
    // line alone would pass without one.
    EXPECT_TRUE(reply["status_message"].is_string());
    EXPECT_NE(reply["status_message"], "ok");
    EXPECT_FALSE(reply.contains("token"));
    EXPECT_GE(status, 400);
  }
  // The user was created without signing in, so a row here could come only from one of the refused
  // forms.
  EXPECT_EQ(count("sessions"), 0);
}

TEST_F(AccountApi, ProfileAnswersNamePictureAndMessageUrls) {
  auto ann = signUp("Ann", "ann@example.org");
  auto reply = post("/service/api/profile.php", ann.credentials());
  EXPECT_EQ(reply["status_message"], "ok");
  EXPECT_EQ(reply["username"], "Ann");
  std::string origin = "http://127.0.0.1:" + std::to_string(port_);
  EXPECT_EQ(reply["profilepic"], origin + "/media/pictures/avatar.png");
  EXPECT_EQ(reply["newmessage"], origin + "/media/pictures/newmessage.png");
  // Counted after the lookups, unlike in the sign-in test. A key missing from the reply would have
  // been added as null by then, but its own comparison above has already failed.
  EXPECT_EQ(reply.size(), 4u);
}

// Device, token and user id are checked together: each one wrong on its own is refused.
TEST_F(AccountApi, ProfileRefusesEveryCredentialThatDoesNotBelongTogether) {
  auto ann = signUp("Ann", "ann@example.org", "phone-a");
  auto bob = signUp("Bob", "bob@example.org", "phone-b");
  // Two accounts on two devices make it possible to swap in values that are valid elsewhere:
  // "phone-b" and Bob's userid are both real, yet neither goes with Ann's token. The other forms
  // damage, empty or leave out one value at a time.
  const httplib::Params cases[] = {
      {{"deviceid", ann.deviceid}, {"token", ann.token + "0"}, {"userid", ann.userid}},
      {{"deviceid", ann.deviceid}, {"token", ""}, {"userid", ann.userid}},
      {{"deviceid", ann.deviceid}, {"userid", ann.userid}},
      {{"deviceid", "phone-b"}, {"token", ann.token}, {"userid", ann.userid}},
      {{"deviceid", ann.deviceid}, {"token", ann.token}, {"userid", bob.userid}},
      {{"deviceid", ann.deviceid}, {"token", ann.token}},
      {{"token", ann.token}, {"userid", ann.userid}},
      {{"deviceid", ann.deviceid}, {"token", ann.token}, {"userid", ann.userid + " OR 1=1"}},
  };
  for (const auto& form : cases) {
    auto reply = post("/service/api/profile.php", form);
    ASSERT_TRUE(reply.is_object());
    EXPECT_NE(reply["status_message"], "ok");
    EXPECT_FALSE(reply.contains("username"));
  }
}

TEST_F(AccountApi, SigningInAgainOnTheSameDeviceRetiresTheEarlierToken) {
  auto first = signUp("Ann", "ann@example.org", "phone");
  auto again =
      post("/service/api/login.php",
           {{"email", "ann@example.org"}, {"pw", "password-of-Ann"}, {"deviceid", "phone"}});
  // The json values convert to strings here, which throws on null, so a refused second sign-in
  // ends the test at this line and not in a misleading check below.
  SignedIn second{first.email, "phone", again["token"], again["userid"]};
  // Both forms name the same device and account, so the token is what decides between refusal and
  // ok.
  EXPECT_NE(post("/service/api/profile.php", first.credentials())["status_message"], "ok");
  EXPECT_EQ(post("/service/api/profile.php", second.credentials())["status_message"], "ok");
}

TEST_F(AccountApi, TokensAreStoredOnlyAsDigestsAndPasswordsOnlyAsSaltedHashes) {
  auto ann = signUp("Ann", "ann@example.org");
  // No WHERE or ORDER BY is needed, because signUp leaves a single user and a single session in
  // this test's database.
  auto session = ctx_->db.queryOne("SELECT token_hash FROM sessions");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->text(0).find(ann.token), std::string::npos);
  auto user = ctx_->db.queryOne("SELECT password_hash FROM users");
  EXPECT_EQ(user->text(0).find("password-of-Ann"), std::string::npos);
  // Just the head of the stored value is compared; the remainder depends on the salt and cannot be
  // written down here.
  EXPECT_TRUE(user->text(0).starts_with("pbkdf2-sha256$1000$"));
}

TEST_F(AccountApi, ActivityLogStoresEntriesWithAndWithoutExercise) {
  auto ann = signUp("Ann", "ann@example.org");
  auto form = ann.credentials();
  form.emplace("module", "2");
  form.emplace("ex", "ex1_elementary");
  form.emplace("category", "interpreting");
  form.emplace("op", "non_vr");
  // Compares the whole object, so an additional member in the reply fails as well as a wrong
  // message.
  EXPECT_EQ(post("/service/api/userlog.php", form), nlohmann::json({{"status_message", "ok"}}));
  auto speaking = ann.credentials();
  speaking.emplace("module", "1");
  speaking.emplace("category", "publicspeaking");
  speaking.emplace("op", "lecture");
  EXPECT_EQ(post("/service/api/userlog.php", speaking)["status_message"], "ok");

  // Ordering by id makes rows[0] the interpreting entry and rows[1] the speaking one. text() and
  // isNull() take the column's position in this SELECT: 0 module, 1 ex, 2 category, 3 op.
  auto rows = ctx_->db.query("SELECT module, ex, category, op FROM activity_log ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text(1), "ex1_elementary");
  EXPECT_EQ(rows[0].text(3), "non_vr");
  // The second form had no "ex", which has to be stored as NULL and not as an empty string.
  EXPECT_TRUE(rows[1].isNull(1));
  EXPECT_EQ(rows[1].text(2), "publicspeaking");
}

TEST_F(AccountApi, ActivityLogRefusesMissingFieldsAndBadTokens) {
  auto ann = signUp("Ann", "ann@example.org");
  auto noOp = ann.credentials();
  noOp.emplace("module", "2");
  noOp.emplace("category", "interpreting");
  // Each form is built from the previous one so that it has a single fault: badModule gains the
  // missing op but spells its module as a word, and badToken gets module "2" back and spoils the
  // token.
  auto badModule = noOp;
  badModule.emplace("op", "vr");
  // Params is a multimap, so emplace would add a second "module" beside the first. The value is
  // replaced through the iterator instead.
  badModule.find("module")->second = "two";
  auto badToken = badModule;
  badToken.find("module")->second = "2";
  badToken.find("token")->second = "nope";
  for (const auto& form : {noOp, badModule, badToken}) {
    int status = 0;
    EXPECT_NE(post("/service/api/userlog.php", form, &status)["status_message"], "ok");
    EXPECT_GE(status, 400);
  }
  EXPECT_EQ(count("activity_log"), 0);
}

}  // namespace
}  // namespace rehearse::service::testing

namespace rehearse::service::testing {
namespace {

// Page addresses are logged with the identity they carried, the token's value blanked. Each
// line is in the log by the time its answer arrives, so requests made one after the other
// are logged in that order, on whichever workers they ran.
TEST_F(AccountApi, RequestLogHasOneLinePerRequestWithoutCredentials) {
  auto ann = signUp("Ann", "ann@example.org");
  client().Get("/service/menu.php?" + ann.identity());
  post("/service/api/profile.php", ann.credentials());
  auto lines = logLines();
  // Three lines for two visible requests: the sign-in that signUp performs is logged first.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("POST /service/api/login.php 200 ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("GET /service/menu.php?lang=EN&deviceid=" + ann.deviceid +
                                    "&token=-&userid=" + ann.userid + " 200 "))
      << lines[1];
  EXPECT_TRUE(lines[2].starts_with("POST /service/api/profile.php 200 ")) << lines[2];
  // The sign-in body held the password and the profile body held the token, so these searches also
  // show that form bodies stay out of the log.
  for (const auto& line : lines) {
    EXPECT_TRUE(line.ends_with("ms")) << line;
    EXPECT_EQ(line.find(ann.token), std::string::npos) << line;
    EXPECT_EQ(line.find("password-of-Ann"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace rehearse::service::testing
