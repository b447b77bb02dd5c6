#pragma once

#include "service/service.h"
#include "service/service_context.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rehearse::service::testing {

struct SignedIn {
  std::string email;
  std::string deviceid;
  std::string token;
  std::string userid;
  httplib::Params credentials() const {
    return {{"deviceid", deviceid}, {"token", token}, {"userid", userid}};
  }
  std::string identity(const std::string& lang = "EN") const {
    return "lang=" + lang + "&deviceid=" + deviceid + "&token=" + token + "&userid=" + userid;
  }
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A service on a free loopback port with its own data folder and a small content folder:
// the committed sample documents plus a few media files written here.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual void adjust(ServiceConfig&) {}

  httplib::Client client() const;
  SignedIn signUp(const std::string& name, const std::string& email,
                  const std::string& deviceid = "device-1");
  nlohmann::json post(const std::string& path, const httplib::Params& form, int* status = nullptr);
  httplib::Result uploadAudio(const SignedIn& who, const std::string& bytes,
                              const std::string& module = "2",
                              const std::string& ex = "ex1_elementary",
                              const std::string& transcript = "",
                              const std::string& uploadId = "");

  std::int64_t count(const std::string& table);
  std::size_t filesIn(const std::filesystem::path& dir) const;
  std::vector<std::string> logLines();

  TempDir data_, content_;
  std::unique_ptr<Service> service_;
  ServiceContext* ctx_ = nullptr;
  int port_ = 0;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

std::filesystem::path sourceDir();
std::filesystem::path sampleContentDir();
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);
// Valid MPEG-1 Layer III frames (128 kbps, 44.1 kHz, silent payload) lasting about `seconds`.
std::string mp3Frames(double seconds);

}  // namespace rehearse::service::testing
