#pragma once
// pocketsphinx_continuous, the decoder's own command line, as the reference: its results
// for a file are what the app's recogniser must produce for the same audio.
#include <string>
#include <vector>

#include "platform/speech_recognizer.h"

namespace rehearse::test_speech {

SpeechModel model();

// Results as the command line prints them with -time: a line per utterance and its
// words. Utterances with an empty line (nothing but noise) are left out, and so are the
// fillers and the pronunciation variant marks among the words.
std::vector<SpeechResult> commandLineResults(const std::string& audioFile);

// Runs the command line on the file with its output dropped; for timing.
void runCommandLine(const std::string& audioFile);

// pocketsphinx_batch, which decodes each 16-bit mono file at 16 kHz as one utterance with its
// cepstral mean taken over all of it (-adcin yes, default settings otherwise): its
// hypothesis per file, in the order given.
std::vector<std::string> batchHypotheses(const std::vector<std::string>& audioFiles);

}  // namespace rehearse::test_speech
