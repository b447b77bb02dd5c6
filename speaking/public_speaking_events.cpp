#include "speaking/public_speaking_events.h"

#include "engine/ui.h"
#include "engine/video_player.h"

namespace rehearse {

void PublicSpeakingEvents::describe(ComponentTable<PublicSpeakingEvents>& t) {
  t.field("panelPS", &PublicSpeakingEvents::panelPS)
      .field("panelPSLanding", &PublicSpeakingEvents::panelPSLanding)
      .field("panelTOC", &PublicSpeakingEvents::panelTOC)
      .field("panelModule", &PublicSpeakingEvents::panelModule)
      .field("mainMenu", &PublicSpeakingEvents::mainMenu)
      .field("panelQuestionnaire", &PublicSpeakingEvents::panelQuestionnaire)
      .field("panelSurvey", &PublicSpeakingEvents::panelSurvey)
      .field("panelVRPractice", &PublicSpeakingEvents::panelVRPractice)
      .field("videoPlayer", &PublicSpeakingEvents::videoPlayer)
      .op("startMoveIn", &PublicSpeakingEvents::startMoveIn);
}

}  // namespace rehearse
