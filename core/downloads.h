#pragma once
// Documents that a web page or a catalogue offers for download, fetched, kept in the
// "downloads" folder of the app's persistent data folder and handed to the share sheet. One
// implementation serves the web-view shell and the interpreting module's document downloads.
//
// The file name comes from outside (the last path segment of a URL a page chose), so it is
// reduced to a plain name before it touches the file system: it can never name a folder,
// leave the downloads folder or hide control characters. The folder of their own keeps a
// chosen name such as "prefs.json", "device-id" or "presentation0.mp3" from replacing the
// app's settings, its device id, a recording awaiting upload or a slide. The body goes to a
// hidden part file of its own as it arrives (never held whole: a download may be up to
// limits::downloadReplyBytes) and is renamed over the target once it is complete, so a failed
// transfer or write never leaves half a document behind under the name the user will look for.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/step.h"
#include "platform/http.h"
#include "platform/result.h"

namespace rehearse {

class Component;
class Object;

// The longest name kept, in bytes; longer names are cut (the extension is kept).
inline constexpr std::size_t maxDownloadNameLength = 120;

// The last path segment of the URL (query and fragment ignored), percent-decoded, then made
// safe: "/", "\" and control characters become "_", "." and ".." are refused, the length is
// bounded. An empty result is "download".
std::string downloadFileName(std::string_view url);

// Where downloads are kept: a folder of their own inside the data folder.
std::filesystem::path downloadsFolder(const std::filesystem::path& dataFolder);

// The three stages of a download named `name` (from downloadFileName) in `folder`:
// startDownload makes the folder when missing and gives a part file of this transfer's own to
// write the body to; keepDownload renames that part file over folder / name and returns that
// path; dropDownload removes it after a failed transfer. A failure says why and leaves no part
// file behind. Two transfers of one name each write their own part file, and the last to be
// kept holds the name.
Result<std::filesystem::path> startDownload(const std::filesystem::path& folder, const std::string& name);
Result<std::filesystem::path> keepDownload(const std::filesystem::path& part, const std::filesystem::path& folder,
                                           const std::string& name);
void dropDownload(const std::filesystem::path& part);

// The download-and-share step: a GET of the URL to its file with the owner's loading panel
// shown, the file named from the requested URL (the name is logged), kept in the downloads
// folder, and offered through the share sheet with the subject "Save or share file" and the
// text "Please select app for saving or sharing " + name. Whatever the HTTP status, the body is
// saved; only a missing reply (a transfer past the limit among them) stops it, with the
// client's error text logged. A file that cannot be written is logged and no share sheet
// opens. The step belongs to the owner.
Step<> downloadFileAndShare(Component& owner, Object* panelLoading, std::string url);

}  // namespace rehearse
