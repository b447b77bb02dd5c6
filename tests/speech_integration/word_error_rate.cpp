/*
 * Scores hypotheses against references word by word, and reads the references from the test data.
 * Edits and reference words are summed over the whole set before dividing, so a long recording
 * weighs more than a short one.
 */
#include "word_error_rate.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace rehearse::test_speech {

namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;)
    if (w != "<s>" && w != "</s>") out.push_back(w);
  return out;
}

std::size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // One row of the distance table is enough: row[j] is the distance from the words of a taken so
  // far to the first j of b, and diagonal keeps the value that row[j - 1] had before it was
  // overwritten.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

double wordErrorRate(const std::vector<std::string>& references,
                     const std::vector<std::string>& hypotheses) {
  std::size_t errors = 0, total = 0;
  for (std::size_t i = 0; i < references.size(); ++i) {
    auto ref = words(references[i]);
    // A missing hypothesis counts as empty, so all its reference words are errors.
    errors += editDistance(ref, words(i < hypotheses.size() ? hypotheses[i] : ""));
    total += ref.size();
  }
  // 3 errors in 40 words give 7.5. Extra words can take the rate above 100.
  return total ? 100.0 * double(errors) / double(total) : 0.0;
}

std::map<std::string, std::string> readTranscriptions(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, std::string> out;
  for (std::string line; std::getline(in, line);) {
    auto open = line.rfind('('), close = line.rfind(')');
    if (open == std::string::npos || close < open) continue;
    // "<s> two </s> (001)" is stored under "001" with its sentence marks, which words() drops
    // later.
    out[line.substr(open + 1, close - open - 1)] = line.substr(0, open);
  }
  return out;
}

}  // namespace rehearse::test_speech
