// InterpretingEvents: panels and navigation.
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "entry/panels.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {

// The module always opens on its table of contents, whatever was open when it was left.
void InterpretingEvents::startMoveIn() {
  setPanelActive(panelInterpreting, true);
  setPanelActive(panelTOC, true);
  for (Object* panel : {panelModule, panelPractice, panelLearningContent, panelVideoLecture, panelQuestionnaire,
                        panelSurvey, panelForum})
    setPanelActive(panel, false);
  if (videoPlayer) videoPlayer->stop();
  setPanelActive(objectOf(mainMenu), false);
  moveIn(panelInterpreting);
}

}  // namespace rehearse
