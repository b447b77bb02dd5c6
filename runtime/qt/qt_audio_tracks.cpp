#include "runtime/qt/qt_audio_tracks.h"

#include <dlfcn.h>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QUrl>

#include "platform/limits.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_tls_trust.h"

namespace rehearse {

struct QtAudioTracks::Decoding {
  QAudioDecoder decoder;
  AudioClipPtr clip = std::make_shared<AudioClip>();
  std::function<void(DecodedTrack)> done;
  bool finished = false;
};

namespace {

// Mixes a buffer's channels into the clip; false once the clip is longer than any the app
// takes in.
bool append(AudioClip& clip, const QAudioBuffer& buffer) {
  QAudioFormat format = buffer.format();
  int channels = std::max(1, format.channelCount());
  if (clip.samples.empty()) clip.frequency = format.sampleRate();
  const auto* bytes = buffer.constData<char>();
  int frameBytes = format.bytesPerFrame(), sampleBytes = format.bytesPerSample();
  for (qsizetype f = 0; f < buffer.frameCount(); ++f) {
    float mixed = 0;
    for (int c = 0; c < channels; ++c)
      mixed += format.normalizedSampleValue(bytes + f * frameBytes + c * sampleBytes);
    clip.samples.push_back(mixed / float(channels));
  }
  return clip.length() <= limits::clipSeconds;
}

// Qt 6.4's GStreamer backend registers its video sink ("qtvideosink") with a rank once a video
// player has been made; the decoder's playbin then tries that sink on the video stream, and
// outside a player it crashes on its first instance. Taking the rank away before each decode
// leaves the players alone (they make their sink by name). GStreamer is reached through the
// library Qt already loaded, so no GStreamer headers are needed.
void keepQtVideoSinkOutOfDecoders() {
  void* gst = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!gst) return;
  using Registry = void* (*)();
  using Lookup = void* (*)(void*, const char*);
  using SetRank = void (*)(void*, unsigned);
  using Unref = void (*)(void*);
  auto registry = reinterpret_cast<Registry>(::dlsym(gst, "gst_registry_get"));
  auto lookup = reinterpret_cast<Lookup>(::dlsym(gst, "gst_registry_lookup_feature"));
  auto setRank = reinterpret_cast<SetRank>(::dlsym(gst, "gst_plugin_feature_set_rank"));
  auto unref = reinterpret_cast<Unref>(::dlsym(gst, "gst_object_unref"));
  if (registry && lookup && setRank && unref)
    if (void* sink = lookup(registry(), "qtvideosink")) {
      setRank(sink, 0);
      unref(sink);
    }
  ::dlclose(gst);
}

}  // namespace

QtAudioTracks::QtAudioTracks(PendingCallbacks& pending, QtTlsTrust& trust) : pending_(pending), trust_(trust) {}
QtAudioTracks::~QtAudioTracks() = default;

void QtAudioTracks::decode(const std::string& url, std::function<void(DecodedTrack)> done) {
  auto owned = std::make_unique<Decoding>();
  Decoding* d = owned.get();
  d->done = std::move(done);
  running_.push_back(std::move(owned));
  QAudioFormat format;
  format.setSampleRate(trackRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Float);
  d->decoder.setAudioFormat(format);
  // Once: the decoder may report an error and then finish, or stop on the length limit.
  auto finish = [this, d](DecodedTrack track) {
    if (d->finished) return;
    d->finished = true;
    d->decoder.stop();
    pending_.post([this, d, track = std::move(track)] {
      auto done = std::move(d->done);
      std::erase_if(running_, [d](const auto& r) { return r.get() == d; });
      done(track);
    });
  };
  QObject::connect(&d->decoder, &QAudioDecoder::bufferReady, [d, finish] {
    while (!d->finished && d->decoder.bufferAvailable())
      if (!append(*d->clip, d->decoder.read())) finish({nullptr, "the sound track is too long"});
  });
  QObject::connect(&d->decoder, &QAudioDecoder::finished, [d, finish] {
    if (d->clip->samples.empty()) return finish({nullptr, "no audio track"});
    finish({d->clip, ""});
  });
  QObject::connect(&d->decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                   [d, finish](QAudioDecoder::Error) {
                     finish({nullptr, d->decoder.errorString().toStdString()});
                   });
  keepQtVideoSinkOutOfDecoders();
  trust_.applyToMediaSources();  // GStreamer runs now that a decoder exists
  d->decoder.setSource(QUrl(QString::fromStdString(url)));
  d->decoder.start();
}

}  // namespace rehearse
