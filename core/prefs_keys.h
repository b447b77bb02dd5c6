#pragma once
// The complete set of persistent settings keys. Each key is used with one type only; the type
// is given beside it so that a call site with the wrong accessor stands out in review.
#include <string_view>

namespace rehearse::prefs {

// Sign-in state.
inline constexpr std::string_view token = "token";    // text
inline constexpr std::string_view userid = "userid";  // text
inline constexpr std::string_view language = "language";  // text: "EN", "TC", "SC"

// Interpreting VR hand-off, written as one group by the practice selection.
inline constexpr std::string_view VRVoiceURL = "VRVoiceURL";  // text
inline constexpr std::string_view VRScene = "VRScene";        // text
inline constexpr std::string_view ex = "ex";                  // text: "ex1", "ex2", "ex3"
inline constexpr std::string_view level = "level";            // text: "elementary", "advanced"
inline constexpr std::string_view module = "module";          // integer, 1-based

// Outcome of a VR practice, read back by the panel controllers every frame. The values a mark
// takes stand beside its key, and the side that writes a mark and the side that reads it both
// name them from here: a value spelt differently on one side would silently stop an upload.
inline constexpr std::string_view pendingUploadAudio = "pendingUploadAudio";  // text, one of:
namespace pendingUploadAudioIs {
inline constexpr char saved[] = "YES";              // the interpreting room saved its recording
inline constexpr char processing[] = "PROCESSING";  // its transcription and upload are under way
inline constexpr char takenOver[] = "NO";           // another upload took the recording first
}  // namespace pendingUploadAudioIs
inline constexpr std::string_view PSVRExitAction = "PSVRExitAction";  // text, one of:
namespace PSVRExitActionIs {
inline constexpr char save[] = "SAVE";                // the speaking room saved its recording
inline constexpr char exit[] = "EXIT";                // left without one
inline constexpr char pendingSave[] = "PENDINGSAVE";  // the panels took the save up
}  // namespace PSVRExitActionIs
inline constexpr std::string_view PSVRQuitAction = "PSVRQuitAction";  // text, one of:
namespace PSVRQuitActionIs {
inline constexpr char quit[] = "QUIT";  // the speaking room ended the practice
}  // namespace PSVRQuitActionIs

// A saved non-VR practice whose upload is not in the outbox yet, its recording held in
// "presentation0.mp3": "YES" with the practice's module and exercise tag, written once the file
// is; emptied once the outbox holds the upload, or once the service took it where there was
// no room to keep it.
inline constexpr std::string_view pendingNonVRUpload = "pendingNonVRUpload";  // text, one of:
namespace pendingNonVRUploadIs {
inline constexpr char saved[] = "YES";
}  // namespace pendingNonVRUploadIs
inline constexpr std::string_view nonVRModule = "nonVRModule";                // integer
inline constexpr std::string_view nonVREx = "nonVREx";  // text: "ex1_elementary"

// Public-speaking VR hand-off, written as one group when the practice record arrives.
inline constexpr std::string_view PSVRID = "PSVRID";              // integer
inline constexpr std::string_view PSVRScene = "PSVRScene";        // text
inline constexpr std::string_view noOfSlides = "noOfSlides";      // integer
inline constexpr std::string_view recordLength = "recordLength";  // integer, minutes
// The planned talk in seconds, for a record that plans a fraction of a minute; a scene that
// finds none takes "recordLength" minutes.
inline constexpr std::string_view recordSeconds = "recordSeconds";  // integer

// 1 once the booth has shown its first-visit hint.
inline constexpr std::string_view boothHintShown = "boothHintShown";  // integer

}  // namespace rehearse::prefs
