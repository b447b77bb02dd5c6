#pragma once
// One row of the saved-recordings list. Every cell plays through the one audio source of the
// controller object, so starting one recording replaces the clip of any other.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class AudioSource;
class InterpretingEvents;
class Text;

class savedRecordingCellEvents : public Component {
 public:
  Text* dataTime = nullptr;
  std::string voiceURL;
  std::string ID;
  Object* btnStop = nullptr;
  Object* BG = nullptr;
  AudioSource* audioSource = nullptr;
  InterpretingEvents* IE = nullptr;
  // Set 20 s after play was tapped: from then on the end of the clip hides the stop control.
  bool playing = false;

  void onStart() override;
  void onUpdate() override;
  double restsUntil() const override { return playing ? 0 : restsForGood; }

  void play();
  void stop();
  void download();
  void postForum();
  void voiceAnalysis();
  void remove();

  static void describe(ComponentTable<savedRecordingCellEvents>& t);

 private:
  void playAudioWithURL(const std::string& url);
  Step<> delaySetPlaying();
  Step<> downloadAudioClip(std::string url);
};

}  // namespace rehearse
