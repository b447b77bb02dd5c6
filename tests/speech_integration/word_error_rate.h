#pragma once
#include <map>
#include <string>
#include <vector>

namespace rehearse::test_speech {

// Word-level edit distance (substitutions, insertions, deletions) over the reference's
// word count, summed over the whole set, in percent.
double wordErrorRate(const std::vector<std::string>& references,
                     const std::vector<std::string>& hypotheses);

// A transcription file of the test data: "<s> words </s> (id)" per line, by id.
std::map<std::string, std::string> readTranscriptions(const std::string& path);

}  // namespace rehearse::test_speech
