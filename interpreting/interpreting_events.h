#pragma once
// The controller of the interpreting module's panels in the main scene. For now it carries the
// module's entry from the landing panel; the catalogue, navigation, players, practice and
// saved recordings join it in files of their own.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Image;
class VideoPlayer;

class InterpretingEvents : public Component {
 public:
  // ---- set in the scene ----
  Object* panelInterpreting = nullptr;
  Object* panelTOC = nullptr;
  Object* panelModule = nullptr;
  Object* panelPractice = nullptr;
  Object* panelLearningContent = nullptr;
  Object* panelVideoLecture = nullptr;
  Object* panelQuestionnaire = nullptr;
  Object* panelSurvey = nullptr;
  Object* panelForum = nullptr;
  Image* mainMenu = nullptr;
  VideoPlayer* videoPlayer = nullptr;

  // Entry from the landing panel: always the table of contents.
  void startMoveIn();

  static void describe(ComponentTable<InterpretingEvents>& t);
};

}  // namespace rehearse
