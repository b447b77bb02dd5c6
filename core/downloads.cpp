#include "core/downloads.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/request_outcome.h"
#include "core/service_client.h"
#include "core/utf8.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/device.h"
#include "platform/share_sheet.h"

namespace rehearse {
namespace {

constexpr std::string_view shareSubject = "Save or share file";
constexpr std::string_view shareText = "Please select app for saving or sharing ";
constexpr std::size_t maxExtensionLength = 16;

std::string_view pathOf(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return url;
  auto path = url.find('/', scheme + 3);
  return path == std::string_view::npos ? std::string_view{} : url.substr(path);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool escape = text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0;
    if (!escape) {
      out += text[i];
      continue;
    }
    out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    i += 2;
  }
  return out;
}

// Separators and control characters would let a name reach another folder or hide itself.
std::string withoutUnsafeCharacters(std::string name) {
  for (char& c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  return name;
}

// Cuts at a character boundary, so a long CJK name stays valid UTF-8.
std::string cutToLength(const std::string& text, std::size_t length) {
  if (text.size() <= length) return text;
  while (length > 0 && isUtf8Continuation(text[length])) --length;
  return text.substr(0, length);
}

std::string bounded(const std::string& name) {
  if (name.size() <= maxDownloadNameLength) return name;
  auto dot = name.rfind('.');
  std::string extension;
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= maxExtensionLength) extension = name.substr(dot);
  return cutToLength(name.substr(0, name.size() - extension.size()), maxDownloadNameLength - extension.size()) +
         extension;
}

// Most part files of one name at a time; more means the folder is not what it should be.
constexpr int maxPartFiles = 1000;

}  // namespace

std::string downloadFileName(std::string_view url) {
  std::string_view path = pathOf(url);
  auto slash = path.rfind('/');
  std::string segment = percentDecoded(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::string name = bounded(withoutUnsafeCharacters(std::move(segment)));
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::filesystem::path downloadsFolder(const std::filesystem::path& dataFolder) {
  return dataFolder / "downloads";
}

// A part file is hidden, never the name the user looks for, and made here for one transfer
// alone (created exclusively, so neither a transfer under way nor a file a killed app left is
// taken over): two downloads of one name never write into each other.
Result<std::filesystem::path> startDownload(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"Cannot make the folder " + folder.string() + ": " + ec.message()};
  for (int n = 1; n <= maxPartFiles; ++n) {
    std::filesystem::path part = folder / ("." + name + "." + std::to_string(n) + ".part");
    if (std::FILE* file = std::fopen(part.c_str(), "wx")) {
      std::fclose(file);
      return part;
    }
    if (errno != EEXIST) return Error{"Cannot write " + part.string() + ": " + std::strerror(errno)};
  }
  return Error{"Cannot write a part file for " + (folder / name).string() + ": too many under way"};
}

// The rename replaces whatever holds the name, so of two transfers the last to finish wins.
Result<std::filesystem::path> keepDownload(const std::filesystem::path& part, const std::filesystem::path& folder,
                                           const std::string& name) {
  std::filesystem::path target = folder / name;
  std::error_code ec;
  std::filesystem::rename(part, target, ec);
  if (ec) {
    dropDownload(part);
    return Error{"Cannot save " + target.string() + ": " + ec.message()};
  }
  return target;
}

void dropDownload(const std::filesystem::path& part) {
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
}

Step<> downloadFileAndShare(Component& owner, Object* panelLoading, std::string url) {
  Platform& platform = owner.runtime().platform();
  const auto folder = downloadsFolder(platform.device->persistentDataPath());
  const std::string name = downloadFileName(url);
  auto part = startDownload(folder, name);
  if (!part) {
    log::error(part.error().message);
    co_return;
  }
  auto pending = owner.runtime().context<ServiceClient>().getFile(url, *part);
  if (panelLoading) panelLoading->setActive(true);
  Reply reply = co_await pending;
  if (panelLoading) panelLoading->setActive(false);
  if (bytesGetFailed(reply)) {
    logFailure(reply);
    dropDownload(*part);
    co_return;
  }
  log::info(name);
  auto file = keepDownload(*part, folder, name);
  if (!file) {
    log::error(file.error().message);
    co_return;
  }
  platform.shareSheet->share(*file, std::string(shareSubject), std::string(shareText) + name);
}

}  // namespace rehearse
