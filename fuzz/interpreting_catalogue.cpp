// The interpreting module's three documents (catalogue, questionnaire links, survey links)
// fed to the real module on the landing panel of a stored session; then a walk through the
// module's panels that the fourth document of the input scripts, one control per byte.
#include <cstdint>

#include "fuzz_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rehearse::fuzz::FuzzApp run;
  run.moduleDocuments(data, size,
                      {"interpreting_new.json", "interpreting_questionnaire.php",
                       "interpreting_survey.php"},
                      "Canvas/panelLanding/interpreting", "Canvas/panelInterpreting");
  return 0;
}
