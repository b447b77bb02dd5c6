// PublicSpeakingEvents: catalogue navigation.
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "entry/panels.h"
#include "speaking/public_speaking_events.h"

namespace rehearse {

// The module always opens on its landing page, whatever was open when it was left.
void PublicSpeakingEvents::startMoveIn() {
  setPanelActive(panelPS, true);
  setPanelActive(panelPSLanding, true);
  for (Object* panel : {panelTOC, panelModule, objectOf(mainMenu), panelQuestionnaire, panelSurvey, panelVRPractice})
    setPanelActive(panel, false);
  if (videoPlayer) videoPlayer->stop();
  moveIn(panelPS);
}

}  // namespace rehearse
