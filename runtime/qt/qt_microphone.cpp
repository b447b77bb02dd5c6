/*
 * Records input devices into clips, keeping one capture per device name. start() opens the source
 * and hands back the clip at once; sound then arrives through readyRead, and read() copies it in
 * and advances the write position. That position and the recording flag are what position() and
 * isRecording() report, also after a capture has ended.
 */
#include "runtime/qt/qt_microphone.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <cstdint>

#include "engine/log.h"

namespace rehearse {

namespace {
// A device by the name devices() gave it; the empty name is the system's default input.
QAudioDevice inputNamed(const std::string& name) {
  if (name.empty()) return QMediaDevices::defaultAudioInput();
  // Of two devices with the same description the first wins; an unknown name gives a null device,
  // which callers test for.
  for (const auto& device : QMediaDevices::audioInputs())
    if (device.description().toStdString() == name) return device;
  return {};
}
}  // namespace

QtMicrophone::QtMicrophone(std::filesystem::path scratchFolder) : scratchFolder_(std::move(scratchFolder)) {}

QtMicrophone::~QtMicrophone() {
  for (auto& [name, capture] : captures_)
    if (capture->source) capture->source->stop();
}

std::vector<std::string> QtMicrophone::devices() const {
  std::vector<std::string> names;
  for (const auto& device : QMediaDevices::audioInputs()) names.push_back(device.description().toStdString());
  return names;
}

FrequencyRange QtMicrophone::frequencyRange(const std::string& device) const {
  QAudioDevice input = inputNamed(device);
  if (input.isNull()) return {};
  return {input.minimumSampleRate(), input.maximumSampleRate()};
}

AudioClipPtr QtMicrophone::start(const std::string& device, bool loop, int lengthSeconds, int frequency) {
  // Captures are keyed by the name as passed, so the empty name and the default device's own name
  // are separate entries.
  end(device);
  QAudioDevice input = inputNamed(device);
  if (input.isNull() || lengthSeconds <= 0 || frequency <= 0) {
    log::error("microphone: no input device " + (device.empty() ? std::string("at all") : device));
    return nullptr;
  }
  QAudioFormat format;
  format.setSampleRate(frequency);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  auto capture = std::make_unique<Capture>();
  capture->clip = std::make_shared<AudioClip>();
  capture->clip->name = "microphone";
  capture->clip->channels = 1;
  capture->clip->frequency = frequency;
  // Mono makes one sample per frame: 10 seconds at 16000 Hz reserve 160000 samples.
  capture->clip->captured.emplace(std::size_t(lengthSeconds) * std::size_t(frequency),
                                  CaptureScratch{scratchFolder_, CaptureScratch{}.window,
                                                 [](const std::string& problem) { log::error("microphone: " + problem); }});
  capture->loop = loop;
  capture->source = std::make_unique<QAudioSource>(input, format);
  capture->io = capture->source->start();
  if (!capture->io || capture->source->error() != QAudio::NoError) {
    log::error("microphone: the input device cannot be opened");
    return nullptr;
  }
  capture->recording = true;
  Capture* raw = capture.get();
  // The raw pointer stays good when the unique_ptr moves into the map, and the source as context
  // ends the connection with it.
  QObject::connect(capture->io, &QIODevice::readyRead, capture->source.get(), [this, raw] { read(*raw); });
  auto clip = capture->clip;
  captures_[device] = std::move(capture);
  return clip;
}

void QtMicrophone::read(Capture& capture) {
  QByteArray bytes = capture.io->readAll();
  auto* pcm = reinterpret_cast<const std::int16_t*>(bytes.constData());
  std::size_t count = std::size_t(bytes.size()) / 2;
  auto& samples = *capture.clip->captured;
  // With 100 samples of room left and 400 arriving, the first pass writes 100; a looping capture
  // then returns to 0 and writes the other 300, while a plain one stops and drops them.
  for (std::size_t i = 0; i < count && capture.recording;) {
    if (capture.written >= samples.size()) {
      if (!capture.loop) {
        // A full clip ends the capture, as the phone's recorder does.
        capture.recording = false;
        capture.source->stop();
        break;
      }
      capture.written = 0;
    }
    const std::size_t n = std::min(count - i, samples.size() - capture.written);
    samples.write(capture.written, std::span(pcm + i, n));
    capture.written += n;
    i += n;
  }
}

void QtMicrophone::end(const std::string& device) {
  auto it = captures_.find(device);
  if (it == captures_.end()) return;
  // The capture's record stays, so position() still tells how much was recorded.
  if (it->second->source) it->second->source->stop();
  it->second->recording = false;
}

bool QtMicrophone::isRecording(const std::string& device) const {
  auto it = captures_.find(device);
  return it != captures_.end() && it->second->recording;
}

// Zero for a name never recorded. A full clip reports its whole length, and a looping one starts
// again from 0 only when more sound arrives.
int QtMicrophone::position(const std::string& device) const {
  auto it = captures_.find(device);
  return it == captures_.end() ? 0 : int(it->second->written);
}

}  // namespace rehearse
