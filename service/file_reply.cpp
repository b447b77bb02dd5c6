/*
 * Sends files from disk with a content type chosen by extension. replyFile only opens the file and
 * registers a provider; the bytes are read later, piece by piece, so the lambda shares ownership
 * of the stream.
 */
#include "service/file_reply.h"

#include <httplib.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace rehearse::service {

std::string mediaType(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".pdf", "application/pdf"},
      {".json", "application/json"},
      {".html", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".wav", "audio/wav"},
  };
  // The lookup is case-sensitive: ".MP3" gets the generic binary type, as does a name without an
  // extension.
  auto it = types.find(file.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

void replyFile(httplib::Response& res, const std::filesystem::path& file) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*in) {
    res.status = 404;
    return;
  }
  res.set_content_provider(size, mediaType(file),
                           [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Hands over at most 64 KiB a call; of 200000 bytes asked for, 65536
                             // go out and the server calls again with a later offset.
                             std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                             // An earlier read that ran into the end leaves failbit set, and seekg
                             // would then fail.
                             in->clear();
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                             auto got = in->gcount();
                             if (got <= 0) return false;
                             return sink.write(buffer.data(), static_cast<std::size_t>(got));
                           });
}

}  // namespace rehearse::service
