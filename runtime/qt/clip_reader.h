#pragma once
// A clip read as 16-bit PCM from a position, for an audio sink to pull from.
#include <QIODevice>

#include "platform/audio_clip.h"

namespace rehearse {

class ClipReader : public QIODevice {
 public:
  ClipReader(AudioClipPtr clip, double fromSeconds);
  // Seconds of the clip handed to the sink so far, from its start.
  double position() const;
  bool atEnd() const override;
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  AudioClipPtr clip_;
  std::size_t sample_ = 0;  // next interleaved sample
};

}  // namespace rehearse
