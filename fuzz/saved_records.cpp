// The saved-recordings list of the interpreting module: the first document of the input is the
// reply of the saved-record check, fed to the real module with its practice panel open; the
// second answers the delete and the forum share, the third every recording's audio (the files
// under "https://files.fuzz/" and the legacy copy the controller plays). The fourth scripts a
// walk through the practice panel, one control per byte, so the cells' play, stop, download,
// share, analysis and delete (with its confirmation) run on whatever the list held.
// Beyond the common checks: whatever the list names, a shared file stays in the downloads
// folder.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/downloads.h"
#include "fuzz_app.h"

namespace {

using namespace rehearse;

const std::string practice = "Canvas/panelInterpreting/panelPractice";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The sample content's catalogue, so that module 2 (the first with a practice) and its
// exercises exist.
const std::string& catalogue() {
  static const std::string text = [] {
    std::ifstream in(REHEARSE_SOURCE_DIR "/tools/sample-content/interpreting_new.json");
    std::stringstream all;
    all << in.rdbuf();
    std::string out = all.str();
    replaceAll(out, "${SERVICE}", "https://pages.fuzz/");
    replaceAll(out, "${MEDIA}", "https://media.fuzz/");
    return out;
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto docs = fuzz::documents(data, size, 4);
  fuzz::FuzzApp run;
  auto& h = run.app.h;
  run.signedIn(SimReply::ok(R"({"status_message":"ok","username":"Fuzz"})"));
  h.http().reply(test::serviceUrl("interpreting_new.json"), SimReply::ok(catalogue()));
  h.http().reply(test::serviceUrl("api/get_saved_record.php"), fuzz::replyOf(docs[0]));
  for (const char* action : {"api/delete_saved_record.php", "api/interpreting_share_to_forum.php"})
    h.http().reply(test::serviceUrl(action), fuzz::replyOf(docs[1]));
  for (const char* audio : {"https://files.fuzz/", "http://legacy.test/upload/"})
    h.http().replyPrefix(audio, fuzz::replyOf(docs[2]));
  run.launch();
  run.settle(3);
  run.tapIfOpen("Canvas/panelLanding/interpreting");
  run.settle();
  run.tapIfOpen("Canvas/panelInterpreting/panelTOC/scrollView/scrollContentView/"
                "scrollContentViewImage/btnModule2");
  run.settle(0.7);
  run.tapIfOpen("Canvas/panelInterpreting/mainMenu/mainMenuButton4");
  run.settle(0.7);
  run.tapIfOpen(practice + "/practiceScrollView/practiceScrollContentView/panelPracticeIcons/"
                "btnSavedRecording");
  run.settle(0.7);

  std::string_view script = docs[3].empty() ? std::string_view("\x01\x02\x03\x04") : docs[3];
  run.walk(script, practice, 12);
  run.settle(25);  // past the cells' wait before a finished clip hides their stop control

  const auto downloads = downloadsFolder(h.dataDir());
  for (auto& shared : h.shareSheet().shared) fuzz::check(shared.file.parent_path() == downloads);
  run.checkAfterRun();
  return 0;
}
