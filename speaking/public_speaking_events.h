#pragma once
// The controller of the public speaking module's panels in the main scene. For now it carries
// the module's entry from the landing panel; the catalogue, navigation, practice record and
// lecture player join it in files of their own.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Image;
class VideoPlayer;

class PublicSpeakingEvents : public Component {
 public:
  // ---- set in the scene ----
  Object* panelPS = nullptr;
  Object* panelPSLanding = nullptr;
  Object* panelTOC = nullptr;
  Object* panelModule = nullptr;
  Image* mainMenu = nullptr;
  Object* panelQuestionnaire = nullptr;
  Object* panelSurvey = nullptr;
  Object* panelVRPractice = nullptr;
  VideoPlayer* videoPlayer = nullptr;

  // Entry from the landing panel: always the module's own landing page.
  void startMoveIn();

  static void describe(ComponentTable<PublicSpeakingEvents>& t);
};

}  // namespace rehearse
