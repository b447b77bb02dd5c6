/*
 * Runs a real service inside the test process and talks to it over loopback HTTP. SetUp fills a
 * temporary content folder, lets the test class change the config through adjust, then builds and
 * starts the service. The request helpers use the port that start returned, so they work only
 * after SetUp. Users and row counts go straight to the running service's context, without HTTP.
 * Log lines arrive through a callback, and a mutex guards the list they share with the test
 * thread.
 */
#include "service_fixture.h"

#include "service/credentials.h"

#include <fstream>
#include <sstream>

namespace rehearse::service::testing {

std::filesystem::path sourceDir() { return REHEARSE_SOURCE_DIR; }
std::filesystem::path sampleContentDir() { return sourceDir() / "build" / "sample"; }

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The frame count is rounded to the nearest whole frame of about 0.0261 s: 10 s is 382.8 frames,
// so 383 are written, lasting 10.005 s. The error is at most half a frame.
std::string mp3Frames(double seconds) {
  constexpr double frameSeconds = 1152.0 / 44100.0;
  // The quotient is 417.96; a frame without padding drops the fraction.
  constexpr std::size_t frameBytes = 417;  // 144 * 128000 / 44100, no padding
  std::string frame(frameBytes, '\0');
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);  // MPEG-1, Layer III, no CRC
  frame[2] = static_cast<char>(0x90);  // 128 kbps, 44.1 kHz, no padding
  frame[3] = static_cast<char>(0xC4);  // mono
  std::string out;
  for (int n = static_cast<int>(seconds / frameSeconds + 0.5); n > 0; --n) out += frame;
  return out;
}

TempDir::TempDir() {
  auto base = std::filesystem::temp_directory_path();
  // The random part keeps test processes that run side by side out of each other's folders.
  path_ = base / ("rehearse-service-test-" + randomHex(8));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed removal without throwing; an exception leaving
  // a destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ServiceTest::SetUp() {
  for (const auto& entry :
       std::filesystem::directory_iterator(sourceDir() / "tools" / "sample-content"))
    if (entry.path().extension() == ".json")
      std::filesystem::copy_file(entry.path(), content_.path() / entry.path().filename());
  writeFile(content_.path() / "media" / "docs" / "user-guide.pdf", "%PDF-1.4 guide");
  writeFile(content_.path() / "media" / "slides" / "pitch" / "0.jpg", "\xFF\xD8 slide 0");
  writeFile(content_.path() / "media" / "video" / "lecture.mp4", std::string(100000, 'v'));
  writeFile(content_.path() / "secret.txt", "content-secret");

  ServiceConfig config;
  config.dataDir = data_.path() / "data";
  config.contentDir = content_.path();
  config.port = 0;
  config.passwordIterations = 1000;  // the hash format is the same; only slower in production
  // The service may log from its own threads while the test reads the list, hence the lock. The
  // callback holds a pointer to this fixture, so the service must be gone before the fixture is.
  config.log = [this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  };
  // The last moment to change the config. An override sees the values set above and may replace
  // them.
  adjust(config);
  service_ = std::make_unique<Service>(config);
  ctx_ = &service_->context();
  // The config asked for port 0, so the real number is known only from this result.
  port_ = service_->start();
}

// googletest calls this even when SetUp failed, so there may be no service. The reset belongs
// here: log_ and logMutex_ are declared after service_ and would be destroyed before it, while the
// callback still uses them.
void ServiceTest::TearDown() {
  if (service_) service_->stop();
  service_.reset();
}

httplib::Client ServiceTest::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(30, 0);
  c.set_write_timeout(30, 0);
  return c;
}

// The account is created directly, but the login goes through HTTP, so the token is one the
// service itself issued. A field missing from the reply becomes an empty string.
SignedIn ServiceTest::signUp(const std::string& name, const std::string& email,
                             const std::string& deviceid) {
  auto created = ctx_->accounts.createUser(email, name, "password-of-" + name);
  EXPECT_TRUE(std::holds_alternative<User>(created));
  auto reply = post("/service/api/login.php",
                    {{"email", email}, {"pw", "password-of-" + name}, {"deviceid", deviceid}});
  return SignedIn{email, deviceid, reply.value("token", ""), reply.value("userid", "")};
}

// A failed connection returns a null value and leaves status untouched. Parsing is told not to
// throw, so a body that is not JSON shows up as a discarded value and is printed with the failure.
nlohmann::json ServiceTest::post(const std::string& path, const httplib::Params& form,
                                 int* status) {
  auto res = client().Post(path, form);
  EXPECT_TRUE(res) << path << ": " << httplib::to_string(res.error());
  if (!res) return nullptr;
  if (status) *status = res->status;
  auto json = nlohmann::json::parse(res->body, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << path << " answered " << res->body;
  return json;
}

httplib::Result ServiceTest::uploadAudio(const SignedIn& who, const std::string& bytes,
                                         const std::string& module, const std::string& ex,
                                         const std::string& transcript,
                                         const std::string& uploadId) {
  httplib::MultipartFormDataItems items = {
      {"audio", bytes, "presentation0.mp3", "application/octet-stream"},
      {"deviceid", who.deviceid, "", ""},
      {"token", who.token, "", ""},
      {"module", module, "", ""},
      {"ex", ex, "", ""},
      {"audiotext", transcript, "", ""},
      {"vrmode", "no", "", ""},
      {"userid", who.userid, "", ""},
  };
  // The part is left out entirely when there is no id, instead of being sent empty.
  if (!uploadId.empty()) items.push_back({"uploadid", uploadId, "", ""});
  return client().Post("/service/api/upload_audio.php", items);
}

// The table name is joined into the SQL text, so it must be a plain name written in the test.
std::int64_t ServiceTest::count(const std::string& table) {
  return ctx_->db.queryOne("SELECT COUNT(*) FROM " + table)->integer(0);
}

// Counts direct entries, folders included, and throws if the folder does not exist.
std::size_t ServiceTest::filesIn(const std::filesystem::path& dir) const {
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir);
       it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

std::vector<std::string> ServiceTest::logLines() {
  // The copy is made under the lock, so callers can walk it while the service goes on logging.
  std::lock_guard lock(logMutex_);
  return log_;
}

}  // namespace rehearse::service::testing
