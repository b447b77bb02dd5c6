#pragma once
// Microphone capture over QAudioSource into the fixed-length clip: mono 16-bit at the asked
// rate, written from the clip's start as sound arrives; a looping capture wraps round, a
// plain one stops when the clip is full.
#include <QAudioSource>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/microphone.h"

namespace rehearse {

class QtMicrophone : public Microphone {
 public:
  // A capture's older blocks go to a scratch file in `scratchFolder`; none: all stay in memory.
  explicit QtMicrophone(std::filesystem::path scratchFolder = {});
  ~QtMicrophone() override;
  std::vector<std::string> devices() const override;
  FrequencyRange frequencyRange(const std::string& device) const override;
  AudioClipPtr start(const std::string& device, bool loop, int lengthSeconds, int frequency) override;
  void end(const std::string& device) override;
  bool isRecording(const std::string& device) const override;
  int position(const std::string& device) const override;

 private:
  struct Capture {
    std::unique_ptr<QAudioSource> source;
    QIODevice* io = nullptr;
    AudioClipPtr clip;
    bool loop = false;
    std::size_t written = 0;  // frames written into the clip, wrapping when looping
    bool recording = false;
  };
  void read(Capture& capture);

  std::filesystem::path scratchFolder_;
  std::map<std::string, std::unique_ptr<Capture>> captures_;
};

}  // namespace rehearse
