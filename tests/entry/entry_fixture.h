#pragma once
// The app as it runs, on the simulated phone: every component type registered, the shared
// services attached, the real scene files loaded. A test scripts the service's replies, plays
// the user's and the pages' part, and looks at panels, requests, settings and the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/prefs_keys.h"
#include "engine/ui.h"
#include "engine/web_view.h"
#include "runtime/sim/harness.h"
#include "sim_app.h"

namespace rehearse::test {

inline const std::string signInUrl = serviceUrl("api/login.php");
inline const std::string profileUrl = serviceUrl("api/profile.php");

inline std::string profileReply(const std::string& status, const std::string& name = "Ada",
                                const std::string& picture = "https://cdn.test/ada.png",
                                const std::string& newMessage = "https://cdn.test/news.png") {
  return R"({"status_message":")" + status + R"(","username":")" + name + R"(","profilepic":")" + picture +
         R"(","newmessage":")" + newMessage + R"("})";
}

// Paths of the scene's objects the tests touch.
namespace at {
inline const std::string signInPanel = "Canvas/panelSignIn";
inline const std::string email = "Canvas/panelSignIn/inputEmail";
inline const std::string password = "Canvas/panelSignIn/inputPassword";
inline const std::string message = "Canvas/panelSignIn/message";
inline const std::string signInButton = "Canvas/panelSignIn/buttonSignIn";
inline const std::string signUpButton = "Canvas/panelSignIn/buttonSignUp";
inline const std::string forgotPasswordButton = "Canvas/panelSignIn/buttonForgotPassword";
inline const std::string loading = "Canvas/panelLoading";
inline const std::string noConnection = "Canvas/panelNoConnection";
inline const std::string noConnectionPicture = "Canvas/panelNoConnection/panelNoConnectionBG";
inline const std::string noConnectionOK = "Canvas/panelNoConnection/panelNoConnectionBG/buttonOK";
inline const std::string landing = "Canvas/panelLanding";
inline const std::string greetings = "Canvas/panelLanding/greetings";
inline const std::string avatar = "Canvas/panelLanding/avatar";
inline const std::string messageButton = "Canvas/panelLanding/topBar/btnMessage";
inline const std::string menuButton = "Canvas/panelLanding/topBar/btnMenu";
inline const std::string topBar = "Canvas/panelLanding/topBar";
inline const std::string interpretingTile = "Canvas/panelLanding/interpreting";
inline const std::string speakingTile = "Canvas/panelLanding/publicSpeaking";
inline const std::string signOutButton = "Canvas/panelLanding/btnSignOut";
inline const std::string interpreting = "Canvas/panelInterpreting";
inline const std::string speaking = "Canvas/panelPS";
}  // namespace at

class EntryTest : public ::testing::Test {
 protected:
  // A session left by an earlier run of the app.
  void storeSession(const std::string& token, const std::string& userid) {
    services.prefs.setString(prefs::token, token);
    services.prefs.setString(prefs::userid, userid);
    services.prefs.save();
  }

  // The modules ask for their catalogues when they start; those that a test does not script
  // fail at once, in the frame after, and take the loading panel with them.
  void launch() {
    ASSERT_EQ(app.launch(), "");
    h.frame();
  }
  // Starts the open main scene afresh, as the "signout" command does.
  void restart() {
    h.runtime().loadScene("HomeScene");
    h.frame();  // replaced at the end of this frame
    h.frame();  // and started in the next
    h.frame();  // the catalogues' replies
  }

  // Long enough for every panel animation and short timed step to end.
  void settle() { h.advance(0.5); }

  void signInAs(const std::string& token, const std::string& userid) {
    h.http().replyOnce(signInUrl, SimReply::ok(R"({"status_message":"ok","token":")" + token +
                                              R"(","userid":")" + userid + R"("})"));
    h.tap(at::signInButton);
    settle();
  }

  long timesLogged(const std::string& text) {
    auto lines = h.logTexts();
    return std::count(lines.begin(), lines.end(), text);
  }

  std::string stored(std::string_view key) { return services.prefs.getString(key); }
  // What the next launch reads: the settings file, not the values in memory.
  std::string storedOnDisk(std::string_view key) { return PrefsStore(h.dataDir()).getString(key); }

  SimApp app;
  SimHarness& h = app.h;
  AppServices& services = app.services;
};

}  // namespace rehearse::test
