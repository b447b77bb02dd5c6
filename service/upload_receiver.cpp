/*
 * Streams the file part of a multipart upload to a temporary file while the text parts gather in
 * memory. The reader calls header() when a part begins and data() for its bytes; both work on one
 * Receiving, which keeps the first refusal and lets the reading go on. The result is decided after
 * the reader returns. On success the TempFile passes to the caller, who has to move it into place
 * before it is destroyed.
 */
#include "service/upload_receiver.h"

#include "service/credentials.h"

#include <httplib.h>

#include <fstream>
#include <memory>

namespace rehearse::service {
namespace {

constexpr std::uint64_t kTextLimit = 1024 * 1024;  // all text parts together

struct Receiving {
  explicit Receiving(const UploadRules& r) : rules(r) {}

  // Held by reference, so the rules must outlive the reading.
  const UploadRules& rules;
  std::map<std::string, std::string> fields;
  std::string currentName;
  bool inFile = false;
  bool repeated = false;  // a text part whose name came before; the first one counts
  bool sawFile = false;
  std::string fileName;
  std::uint64_t fileBytes = 0;
  std::uint64_t textBytes = 0;
  std::optional<TempFile> temp;
  std::ofstream out;
  std::optional<UploadError> refusal;

  bool header(const httplib::MultipartFormData& part) {
    currentName = part.name;
    // A part with the file field's name but no file name is taken as text, and so does not count
    // as the file.
    inFile = part.name == rules.fileField && !part.filename.empty();
    if (inFile && sawFile)
      refuse(400, "only one file part \"" + rules.fileField + "\" is accepted");
    if (inFile && !refusal) openFile(part.filename);
    // try_emplace also creates the entry, so a text part without any bytes still appears as an
    // empty field.
    repeated = !inFile && !fields.try_emplace(part.name).second;
    return true;
  }

  bool data(const char* bytes, std::size_t size) {
    if (refusal) return true;  // keep reading to the end; the answer waits for it
    if (inFile) return writeFile(bytes, size);
    if (repeated) return true;
    textBytes += size;
    if (textBytes > kTextLimit)
      refuse(413, "form fields too large: the limit is " + megabytes(kTextLimit));
    else
      fields[currentName].append(bytes, size);
    return true;
  }

  void openFile(const std::string& name) {
    sawFile = true;
    fileName = name;
    std::error_code ec;
    std::filesystem::create_directories(rules.incomingDir, ec);
    temp.emplace(rules.incomingDir / (randomHex(16) + ".part"));
    out.open(temp->path(), std::ios::binary | std::ios::trunc);
    if (!out) refuse(500, "the upload cannot be stored now");
  }

  bool writeFile(const char* bytes, std::size_t size) {
    // Counted before the write, so the chunk that crosses the limit is not stored; a file of
    // exactly the limit passes.
    fileBytes += size;
    if (fileBytes > rules.limit) {
      refuse(413, "upload too large: the limit is " + megabytes(rules.limit));
      return true;
    }
    out.write(bytes, static_cast<std::streamsize>(size));
    if (!out) refuse(500, "the upload cannot be stored now");
    return true;
  }

  // The first reason stands. The stream is closed before the TempFile is dropped, because dropping
  // it deletes the file.
  void refuse(int status, std::string message) {
    if (!refusal) refusal = UploadError{status, std::move(message)};
    out.close();
    temp.reset();
  }
};

}  // namespace

TempFile::~TempFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

bool TempFile::moveTo(const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::rename(path_, target, ec);
  if (ec) return false;
  // An empty path tells the destructor that there is nothing left to remove.
  path_.clear();
  return true;
}

std::string megabytes(std::uint64_t bytes) {
  // Whole multiples read as MB: 2097152 gives "2 MB", while 1500000 gives "1500000 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::variant<ReceivedUpload, UploadError> receiveUpload(const httplib::Request& req,
                                                        httplib::Response& res,
                                                        const httplib::ContentReader& reader,
                                                        const UploadRules& rules) {
  if (!req.is_multipart_form_data()) {
    // Drain the body all the same, for the reason given in the header.
    reader([](const char*, std::size_t) { return true; });
    return UploadError{
        400, "expected a multipart/form-data body with a file part \"" + rules.fileField + "\""};
  }
  Receiving r{rules};
  bool complete = reader([&](const httplib::MultipartFormData& part) { return r.header(part); },
                         [&](const char* data, std::size_t size) { return r.data(data, size); });
  // A 413 already on the response comes from the library's own limit on the body and is answered
  // ahead of a refusal noted in Receiving.
  if (res.status == 413)
    return UploadError{413, "upload too large: the limit is " + megabytes(rules.limit)};
  if (r.refusal) return *r.refusal;
  if (!complete) return UploadError{400, "malformed multipart body: the upload was not stored"};
  if (!r.sawFile || !r.temp)
    return UploadError{400, "missing file part \"" + rules.fileField + "\""};
  // Closing flushes what is still buffered, so a full disk may show up only here; the stream is
  // tested again before success is reported.
  r.out.close();
  if (!r.out) return UploadError{500, "the upload cannot be stored now"};
  return ReceivedUpload{std::move(r.fields), r.fileName, r.fileBytes, std::move(*r.temp)};
}

}  // namespace rehearse::service
