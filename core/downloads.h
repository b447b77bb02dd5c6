#pragma once
// Documents that a web page or a catalogue offers for download, fetched, kept in the
// "downloads" folder of the app's persistent data folder and handed to the share sheet. One
// implementation serves the web-view shell and the interpreting module's document downloads.
//
// The file name comes from outside (the last path segment of a URL a page chose), so it is
// reduced to a plain name before it touches the file system: it can never name a folder,
// leave the downloads folder or hide control characters. The folder of their own keeps a
// chosen name such as "prefs.json", "device-id" or "presentation0.mp3" from replacing the
// app's settings, its device id, a recording awaiting upload or a slide. The body is written
// under a temporary name and renamed over the target, so a failed write never leaves half a
// document behind under the name the user will look for.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/step.h"
#include "platform/http.h"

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

// Writes the body to folder / name through a temporary file in the same folder, replacing a
// file of that name; the folder is made when missing. The name must come from
// downloadFileName. Returns the file's path, or nothing with the reason in `error`.
std::optional<std::filesystem::path> saveDownload(const std::filesystem::path& folder, const std::string& name,
                                                  const Bytes& body, std::string& error);

// The download-and-share step: bytes GET of the URL with the owner's loading panel shown, the
// file named from the requested URL (the name is logged), saved in the downloads folder, and
// offered through the share sheet with the subject "Save or share file" and the text
// "Please select app for saving or sharing " + name. Whatever the HTTP status, the body is
// saved; only a missing reply stops it, with the client's error text logged. A file that cannot
// be written is logged as an error and no share sheet opens. The step belongs to the owner.
Step<> downloadFileAndShare(Component& owner, Object* panelLoading, std::string url);

}  // namespace rehearse
