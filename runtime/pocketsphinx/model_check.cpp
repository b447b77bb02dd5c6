/*
 * Tests the configured paths one after another and returns the message of the first failure, so
 * load stops before ps_init; nullopt means all passed.
 */
#include "runtime/pocketsphinx/model_check.h"

#include <filesystem>
#include <fstream>

namespace rehearse {

namespace {

namespace fs = std::filesystem;

RecognizerFailure missing(const std::string& what, const std::string& path) {
  if (path.empty()) return "speech model: no " + what + " is set";
  std::error_code error;
  // With the error code given, exists does not throw; a path it cannot query is reported as not
  // found.
  if (!fs::exists(path, error)) return "speech model: " + what + " " + path + " not found";
  return std::nullopt;
}

// A binary model definition starts with "BMDF", a text one with its version "0.3"; the
// loader exits the process on anything else.
bool recognisableDefinition(const fs::path& mdef) {
  std::ifstream in(mdef, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  // Only the bytes read count: a two-byte file gives a view of two, which matches none of the
  // marks.
  std::string_view start(head, std::size_t(in.gcount()));
  // FDMB is BMDF with its four bytes reversed, the mark in the other byte order.
  return start == "BMDF" || start == "FDMB" || start.starts_with("0.3");
}

}  // namespace

RecognizerFailure checkModelFiles(const SpeechModel& model) {
  if (auto failure = missing("acoustic model folder", model.acousticModel)) return failure;
  if (auto failure = missing("language model", model.languageModel)) return failure;
  if (auto failure = missing("dictionary", model.dictionary)) return failure;
  fs::path mdef = fs::path(model.acousticModel) / "mdef";
  if (auto failure = missing("acoustic model definition", mdef.string())) return failure;
  if (!recognisableDefinition(mdef))
    return "speech model: " + mdef.string() + " is not an acoustic model definition";
  return std::nullopt;
}

}  // namespace rehearse
