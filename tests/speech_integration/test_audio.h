#pragma once
// Recordings for the speech tests and the speech benchmark: 16-bit mono files read into
// clips the way the app holds audio (floats), and written back for the command line.
#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse::test_audio {

// The recordings of pocketsphinx-testdata: read speech, card names, digits.
std::vector<std::string> recordingFiles();

struct TranscribedRecording {
  std::string file;
  std::string transcription;
};
// Those of them that come with a transcription.
std::vector<TranscribedRecording> transcribedRecordings();

// A 16-bit mono WAV, or a headerless 16-bit mono file at 16 kHz (".raw"). Samples are
// divided by 32767 so that the recogniser's scaling by 32767 gives back the file's samples.
AudioClipPtr readRecording(const std::string& path);

void writeWav(const std::string& path, const AudioClip& clip);

// High-quality conversion, as a capture at another rate would sound.
AudioClipPtr resampled(const AudioClip& clip, int rate);

// The clips one after the other, each followed by silenceSeconds of silence.
AudioClipPtr joined(const std::vector<AudioClipPtr>& clips, double silenceSeconds);

}  // namespace rehearse::test_audio
