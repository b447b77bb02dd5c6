#include "interpreting/interpreting_events.h"

#include "engine/ui.h"
#include "engine/video_player.h"

namespace rehearse {

void InterpretingEvents::describe(ComponentTable<InterpretingEvents>& t) {
  t.field("panelInterpreting", &InterpretingEvents::panelInterpreting)
      .field("panelTOC", &InterpretingEvents::panelTOC)
      .field("panelModule", &InterpretingEvents::panelModule)
      .field("panelPractice", &InterpretingEvents::panelPractice)
      .field("panelLearningContent", &InterpretingEvents::panelLearningContent)
      .field("panelVideoLecture", &InterpretingEvents::panelVideoLecture)
      .field("panelQuestionnaire", &InterpretingEvents::panelQuestionnaire)
      .field("panelSurvey", &InterpretingEvents::panelSurvey)
      .field("panelForum", &InterpretingEvents::panelForum)
      .field("mainMenu", &InterpretingEvents::mainMenu)
      .field("videoPlayer", &InterpretingEvents::videoPlayer)
      .op("startMoveIn", &InterpretingEvents::startMoveIn);
}

}  // namespace rehearse
