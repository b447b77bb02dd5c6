#include "core/downloads.h"

#include <fstream>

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

// A file that could not be written completely is removed again.
bool writeWhole(const std::filesystem::path& file, const Bytes& body, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  out.close();
  if (out) return true;
  error = "Cannot write " + file.string();
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return false;
}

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

std::optional<std::filesystem::path> saveDownload(const std::filesystem::path& folder, const std::string& name,
                                                  const Bytes& body, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "Cannot make the folder " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  std::filesystem::path target = folder / name;
  std::filesystem::path temporary = folder / ("." + name + ".part");
  if (!writeWhole(temporary, body, error)) return std::nullopt;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    error = "Cannot save " + target.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return std::nullopt;
  }
  return target;
}

Step<> downloadFileAndShare(Component& owner, Object* panelLoading, std::string url) {
  Platform& platform = owner.runtime().platform();
  auto pending = owner.runtime().context<ServiceClient>().getBytes(url);
  if (panelLoading) panelLoading->setActive(true);
  Reply reply = co_await pending;
  if (panelLoading) panelLoading->setActive(false);
  if (bytesGetFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  std::string name = downloadFileName(reply.url);
  log::info(name);
  std::string error;
  auto file = saveDownload(downloadsFolder(platform.device->persistentDataPath()), name, reply.body, error);
  if (!file) {
    log::error(error);
    co_return;
  }
  platform.shareSheet->share(*file, std::string(shareSubject), std::string(shareText) + name);
}

}  // namespace rehearse
