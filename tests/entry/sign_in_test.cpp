// Signing in: the form as typed, the stored session, refusals shown as the service words them,
// connection failures, and the log that never holds a credential.
#include "entry_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fills in the sign-in form on the simulated phone and checks the request sent, the panels shown,
// the session stored and the lines logged. SetUp launches the app, so whatever a test sets on the
// device or in the settings comes after the start. Most tests then type, call tapSignIn with the
// service's answer, and let simulated time pass with advance or settle before they look at the
// result. message() reads the text in which a refusal appears.
class SignIn : public EntryTest {
 protected:
  void SetUp() override { launch(); }

  // The reply is put in place before the tap, because the tap is what sends the request. It stands
  // for one request, so each further call brings its own answer.
  void tapSignIn(SimReply reply) {
    h.http().replyOnce(signInUrl, std::move(reply));
    h.tap(at::signInButton);
  }
  std::string message() { return h.component<Text>(at::message).text; }
};

TEST_F(SignIn, SendsEmailPasswordAndDeviceIdInOrderExactlyAsTyped) {
  // The app is already running here, so finding this id in the form shows that it is read when the
  // form is sent, not at launch.
  h.device().deviceId = "device 42";
  h.type(at::email, "  Ada@Example.org ");
  h.type(at::password, "p&ss word=1");
  tapSignIn(SimReply::ok(R"({"status_message":"no"})"));
  auto sent = h.http().requestsTo(signInUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.method, "POST");
  // ElementsAre fixes the number of fields as well as their order. The outer spaces, the & and the
  // = must still be there, so trimming or early encoding of the values would fail.
  EXPECT_THAT(sent[0].request.fields,
              ElementsAre(FormField{"email", "  Ada@Example.org "}, FormField{"pw", "p&ss word=1"},
                          FormField{"deviceid", "device 42"}));
}

TEST_F(SignIn, EmptyFieldsAreSentEmpty) {
  tapSignIn(SimReply::ok(R"({"status_message":"Please enter your e-mail"})"));
  auto sent = h.http().requestsTo(signInUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("email"), "");
  EXPECT_EQ(sent[0].field("pw"), "");
}

TEST_F(SignIn, LoadingPanelCoversTheWaitAndGoesWithTheReply) {
  // The reply takes 1 s: the panel is looked at right after the tap, at 0.9 s, and at 1.1 s, when
  // it must be gone.
  tapSignIn(SimReply::ok(R"({"status_message":"no"})", 1.0));
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.9);
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(0.2);
  EXPECT_FALSE(h.isOpen(at::loading));
}

// The spinner's word and a slow service's notice are in the user's language; the next wait
// starts with the plain word again.
TEST_F(SignIn, ALongWaitSaysSoOnTheLoadingPanelInTheUILanguage) {
  const std::string label = at::loading + "/label";
  const struct {
    std::string lang, loading, notice;
  } languages[] = {
      {"EN", "Loading…", "Still waiting: this is taking longer than usual."},
      {"TC", "載入中…", "仍在等待，這比平常需時更長。"},
      {"SC", "加载中…", "仍在等待，这比平常需时更长。"},
  };
  for (const auto& [lang, loading, notice] : languages) {
    // Changed while the app runs, so the label's words have to be looked up again for each wait.
    services.prefs.setString(prefs::language, lang);
    tapSignIn(SimReply::ok(R"({"status_message":"no"})", 10.0));
    // The reply takes 10 s. At 4.5 s the plain word still stands, at 5.5 s the notice has replaced
    // it, and at 10.5 s the reply has closed the panel.
    h.advance(4.5);
    EXPECT_EQ(h.component<Text>(label).text, loading) << lang;
    h.advance(1);
    EXPECT_TRUE(h.isOpen(at::loading)) << lang;
    EXPECT_EQ(h.component<Text>(label).text, notice) << lang;
    h.advance(5);
    EXPECT_FALSE(h.isOpen(at::loading)) << lang;
  }
  // The language is still SC from the last round, and that round ended with the notice on the
  // label, so the plain word has to be written anew.
  tapSignIn(SimReply::ok(R"({"status_message":"no"})", 1.0));
  EXPECT_EQ(h.component<Text>(label).text, "加载中…") << "the last wait's notice is gone";
}

TEST_F(SignIn, OkStoresAndSavesTokenAndUserIdThenOpensLanding) {
  // Landing asks for the profile when it opens, so this answer must be ready before the sign-in
  // succeeds.
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
  signInAs("tok-123", "u77");
  EXPECT_EQ(storedOnDisk(prefs::token), "tok-123");
  EXPECT_EQ(storedOnDisk(prefs::userid), "u77");
  EXPECT_TRUE(h.isOpen(at::landing));
  EXPECT_FALSE(h.isOpen(at::signInPanel));
  EXPECT_EQ(h.http().requestsTo(profileUrl).size(), 1u);
}

TEST_F(SignIn, AnythingButExactlyOkIsARefusalShownUnchangedThatKeepsTheStoredSession) {
  struct Case {
    SimReply reply;
    std::string shown;
  };
  // Only the exact word "ok" signs in: capitals or a leading space make it a refusal. The first
  // two replies carry a token and a user id, which must not replace the stored ones. The 500 shows
  // that the message is taken from the body whatever the status.
  std::vector<Case> cases{
      {SimReply::ok(R"({"status_message":"Wrong password","token":"t-new","userid":"u-new"})"), "Wrong password"},
      {SimReply::ok(R"({"status_message":"OK","token":"t-new","userid":"u-new"})"), "OK"},
      {SimReply::ok(R"({"status_message":" ok"})"), " ok"},
      {SimReply::withStatus(500, R"({"status_message":"Service busy, try later"})"), "Service busy, try later"},
      {SimReply::ok("<html>not json</html>"), ""},
  };
  // Stored after the launch, so the sign-in panel stays up and there is an old session that a
  // refusal could damage.
  storeSession("old", "u-old");
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Planted so that each round proves the label was rewritten, not left as the round before had
    // it.
    h.component<Text>(at::message).text = "before";
    tapSignIn(c.reply);
    settle();
    EXPECT_EQ(message(), c.shown);
    EXPECT_TRUE(h.isOpen(at::signInPanel));
    EXPECT_FALSE(h.isOpen(at::landing));
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_EQ(storedOnDisk(prefs::token), "old");
    EXPECT_EQ(storedOnDisk(prefs::userid), "u-old");
  }
}

TEST_F(SignIn, TypingOneCharacterInEitherFieldClearsTheMessage) {
  // Each field gets a refusal of its own, because typing in the first one already clears the
  // message.
  for (const std::string& field : {at::email, at::password}) {
    tapSignIn(SimReply::ok(R"({"status_message":"Wrong password"})"));
    settle();
    ASSERT_EQ(message(), "Wrong password");
    h.type(field, "x");
    EXPECT_EQ(message(), "") << field;
  }
}

// No reply: the no-connection notice says why, and its OK leads back to the form as it was.
TEST_F(SignIn, AConnectionFailureShowsTheNoConnectionNoticeAndKeepsWhatWasTyped) {
  h.type(at::email, "ada@uni.test");
  h.type(at::password, "secret");
  // A failed connection brings no message from the service, so this text must survive, unlike
  // after a refusal.
  h.component<Text>(at::message).text = "earlier message";
  tapSignIn(SimReply::connectionFailure("Host service.test not found"));
  settle();
  EXPECT_TRUE(h.logged("Host service.test not found"));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::noConnection));
  EXPECT_EQ(stored(prefs::token), "");
  h.tap(at::noConnectionOK);
  EXPECT_FALSE(h.isOpen(at::noConnection));
  EXPECT_TRUE(h.isOpen(at::signInPanel));
  EXPECT_EQ(h.component<InputField>(at::email).text, "ada@uni.test");
  EXPECT_EQ(h.component<InputField>(at::password).text, "secret");
  EXPECT_EQ(message(), "earlier message");
}

// A 307 keeps the method and the body: followed to another server it would hand that server
// the e-mail address and the password.
TEST_F(SignIn, TheFormFollowsARedirectOnlyWithinTheServicesOrigin) {
  // An origin is scheme, host and port together. The first three targets differ from the service
  // in host, in scheme and in port; the last differs only in path and is followed.
  struct Case {
    std::string target;
    bool followed;
  } cases[] = {
      {"https://collector.example/steal.php", false},
      {"http://service.test/app/api/login2.php", false},  // the same host without TLS
      {"https://service.test:8443/app/api/login2.php", false},
      {serviceUrl("api/login2.php"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Forgets the earlier rounds, so the counts below belong to this target alone.
    h.http().clearRequests();
    // The target would answer even where it must not be reached, so a redirect followed by mistake
    // shows up as "sent on".
    h.http().reply(c.target, SimReply::ok(R"({"status_message":"sent on"})"));
    h.type(at::email, "ada@example.org");
    h.type(at::password, "s3cret-pw");
    tapSignIn(SimReply::redirect(307, c.target));
    settle();
    EXPECT_EQ(h.http().requestsTo(c.target).size(), c.followed ? 1u : 0u);
    EXPECT_EQ(message(), c.followed ? "sent on" : "") << "a refused redirect is no reply";
    EXPECT_FALSE(h.isOpen(at::loading));
    if (!c.followed) EXPECT_TRUE(h.logContains("Redirect refused: a form sent to https://service.test:443 is not sent on to"));
    // A refused redirect leaves the label alone, so text from one round would otherwise be read in
    // the next.
    h.component<Text>(at::message).text = "";
  }
}

TEST_F(SignIn, EveryTapSendsOneMoreRequestEvenWhileOneIsRunning) {
  // The replies take 1 s and only 0.1 s passes between the taps, so all three requests are open
  // together. A standing reply serves them, as tapSignIn sets one for a single request.
  h.http().reply(signInUrl, SimReply::ok(R"({"status_message":"no"})", 1.0));
  h.tap(at::signInButton);
  h.tap(at::signInButton);
  h.advance(0.1);
  h.tap(at::signInButton);
  EXPECT_EQ(h.http().requestsTo(signInUrl).size(), 3u);
}

TEST_F(SignIn, TheLogHoldsTheReplyWithItsTokenBlankedAndNeverTheForm) {
  h.type(at::email, "ada@example.org");
  h.type(at::password, "s3cret-pw");
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
  signInAs("tok-SECRET-9", "u77");
  // The token's key stays in the logged reply and only its value goes; the user id is logged as it
  // came.
  EXPECT_TRUE(h.logged(R"(Form upload complete! {"status_message":"ok","token":"","userid":"u77"})"));
  // Goes through the whole log, since the token or the password could also slip out in a line
  // other than the reply's.
  for (auto& line : h.logTexts()) {
    EXPECT_THAT(line, Not(HasSubstr("tok-SECRET-9")));
    EXPECT_THAT(line, Not(HasSubstr("s3cret-pw")));
  }
}

}  // namespace
}  // namespace rehearse::test
