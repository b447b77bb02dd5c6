#pragma once
// The landing panel, home of a signed-in user: greeting, avatar and message picture from the
// profile, the two module entries, the menu and news pages, sign-out. Every entry to the
// panel asks for the profile, which also proves the stored token: a refused one signs out.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"
#include "ui_kit/landing_entry.h"

namespace rehearse {

class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
class WebView;

class LandingEvents : public Component, public LandingEntry {
 public:
  // ---- set in the scene ----
  Canvas* canvas = nullptr;
  Object* panelLanding = nullptr;
  Object* panelSignIn = nullptr;
  Object* topBar = nullptr;
  Image* interpreting = nullptr;
  Image* publicSpeaking = nullptr;
  Image* avatar = nullptr;
  Text* greetings = nullptr;
  Object* panelLoading = nullptr;
  WebView* webview = nullptr;
  RectTransform* fullscreenWebviewRefRect = nullptr;
  Button* btnMessage = nullptr;
  bool UIIsSet = false;
  // Not the stored language: the menu and news pages are asked for in this one.
  std::string lang = "EN";

  void onGui() override;
  double restsUntil() const override;

  void startMoveIn() override;
  void goInterpreting();
  void goPublicSpeaking();
  void openSubMenu();
  void openMessage();
  void signOut();
  void setUI();

  static void describe(ComponentTable<LandingEvents>& t);

 private:
  Step<> getProfile();
  void showProfile(const std::string& replyText);
  Step<> downloadAvatarImage(std::string url);
  Step<> downloadMessageImage(std::string url);
  Step<> downloadPicture(std::string url, Image* target);
  Step<> delaySignOut();
  // Full screen, with the user's identity in the query.
  void openPageWithIdentity(const std::string& url);
};

}  // namespace rehearse
