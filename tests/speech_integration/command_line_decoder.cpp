/*
 * Builds shell lines for the two pocketsphinx programs, runs them through popen and turns their
 * text into results. Both programs get the same three model paths from model(). The continuous
 * decoder's output is read from the pipe and parsed line by line, while the batch decoder takes a
 * control file and leaves a hypothesis file in a temporary folder named after this process.
 */
#include "command_line_decoder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace rehearse::test_speech {

namespace {

// output comes last on the line: empty leaves the results on the pipe, " >/dev/null" drops them.
std::string command(const std::string& audioFile, const std::string& output) {
  SpeechModel m = model();
  return "pocketsphinx_continuous -hmm '" + m.acousticModel + "' -lm '" + m.languageModel +
         "' -dict '" + m.dictionary + "' -infile '" + audioFile + "' -time yes 2>/dev/null" +
         output;
}

std::string run(const std::string& line) {
  // pclose, as the deleter, waits for the program to end, so the files it writes are complete when
  // run() returns; batchHypotheses relies on this.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + line);
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// "and(2) 0.150 0.360 0.260057": a word with its start, end and confidence.
bool parseWordLine(const std::string& line, std::string& word, double& start, double& end) {
  std::istringstream in(line);
  double confidence;
  std::string rest;
  // The second read has to fail: a fifth field means that the line is text and not a word with its
  // times.
  return bool(in >> word >> start >> end >> confidence) && !(in >> rest);
}

bool isFiller(const std::string& word) { return word.front() == '<' || word.front() == '['; }

std::string baseWord(std::string word) {
  auto open = word.rfind('(');
  // "and(2)" has its parenthesis at 3 and becomes "and". A word that starts with its last
  // parenthesis is kept whole, so the result is not cut down to nothing.
  if (open != std::string::npos && open > 0 && word.back() == ')') word.resize(open);
  return word;
}

}  // namespace

SpeechModel model() {
  std::string dir = REHEARSE_SPEECH_MODEL_DIR;
  return {dir + "/en-us", dir + "/en-us.lm.bin", dir + "/cmudict-en-us.dict"};
}

// A text line opens a result and the word lines after it go to the last result opened. "and(2)
// 0.150 0.360 0.260057" is stored as "and" from 0.150 to 0.370.
std::vector<SpeechResult> commandLineResults(const std::string& audioFile) {
  std::istringstream out(run(command(audioFile, "")));
  std::vector<SpeechResult> results;
  bool keep = false;
  for (std::string line; std::getline(out, line);) {
    std::string word;
    double start, end;
    if (!results.empty() && keep && parseWordLine(line, word, start, end)) {
      // The command line prints the last frame's start as the end; the word lasts until
      // that frame is over.
      if (!isFiller(word)) results.back().words.push_back({baseWord(word), start, end + 0.01});
    } else if (line.empty()) {
      keep = false;
    } else {
      results.push_back({line, {}});
      keep = true;
    }
  }
  return results;
}

void runCommandLine(const std::string& audioFile) { run(command(audioFile, " >/dev/null")); }

// The control file names each recording by its path without the extension; the hypothesis
// file gives a line "words (id score)" per recording, in the control file's order.
std::vector<std::string> batchHypotheses(const std::vector<std::string>& audioFiles) {
  auto dir = std::filesystem::temp_directory_path() / ("rehearse-batch-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string extension;
  {
    // The block closes the stream, so the list is on disk before the program reads it.
    std::ofstream control(dir / "ctl");
    for (const auto& file : audioFiles) {
      std::filesystem::path path(file);
      // One run has a single -cepext, so the first file sets the extension for all.
      if (!extension.empty() && extension != path.extension().string())
        throw std::runtime_error("pocketsphinx_batch takes files of one kind at a time");
      extension = path.extension().string();
      control << (path.parent_path() / path.stem()).string() << "\n";
    }
  }
  SpeechModel m = model();
  run("pocketsphinx_batch -adcin yes -cepdir / -cepext " + extension + " -ctl '" +
      (dir / "ctl").string() + "' -hyp '" + (dir / "hyp").string() + "' -hmm '" + m.acousticModel +
      "' -lm '" + m.languageModel + "' -dict '" + m.dictionary + "' >/dev/null 2>&1");
  std::vector<std::string> out;
  std::ifstream hyp(dir / "hyp");
  // The last " (" is the cut, so parentheses within the words stay. A recording with no words
  // gives an empty string and keeps its place.
  for (std::string line; std::getline(hyp, line);) out.push_back(line.substr(0, line.rfind(" (")));
  std::filesystem::remove_all(dir);
  // Callers match hypotheses to files by position, so the counts must agree.
  if (out.size() != audioFiles.size()) throw std::runtime_error("pocketsphinx_batch gave no hypotheses");
  return out;
}

}  // namespace rehearse::test_speech
