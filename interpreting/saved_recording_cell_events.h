#pragma once
// One row of the saved-recordings list. Every cell plays through the one audio source of the
// controller object, so starting one recording replaces the clip of any other.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

// Where a saved recording's file is kept once fetched for its length: by its record id, in
// "saved-recordings" of the data folder; none for an id that is not a plain name.
std::optional<std::filesystem::path> savedRecordingFile(const std::filesystem::path& dataFolder,
                                                        const std::string& id);

class AudioSource;
class InterpretingEvents;
class RectTransform;
class Text;

class savedRecordingCellEvents : public Component {
 public:
  Text* dataTime = nullptr;
  Object* progress = nullptr;             // the bar shown while this recording plays
  RectTransform* progressFill = nullptr;  // its filled part, as wide as the share played
  // When it was saved (shown in the phone's local time) and of which exercise; the length
  // joins them once it is read from the recording's headers.
  std::string when;
  std::string exercise;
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
  double restsUntil() const override { return playing || playTapped_ ? 0 : restsForGood; }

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
  Step<> readLength();
  void showLabel(std::optional<double> length);
  bool playsThisRecording();

  bool playTapped_ = false;
};

}  // namespace rehearse
