/*
 * Keeps one random identifier in a file of the data folder, reusing what it reads there only if it
 * has the exact form written here.
 */
#include "runtime/qt/rules/device_id.h"

#include <fstream>
#include <random>

#include "engine/log.h"

namespace rehearse {

namespace {
bool wellFormed(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string randomId() {
  std::random_device entropy;
  std::string id;
  static constexpr char digits[] = "0123456789abcdef";
  while (id.size() < 32) {
    // Each 32-bit word yields eight digits, lowest four bits first, so four words fill the id.
    auto word = entropy();
    for (int i = 0; i < 8 && id.size() < 32; ++i, word >>= 4) id += digits[word & 15];
  }
  return id;
}
}  // namespace

std::string loadOrCreateDeviceId(const std::filesystem::path& dataFolder) {
  auto file = dataFolder / "device-id";
  std::string id;
  if (std::ifstream in(file); in) std::getline(in, id);
  if (wellFormed(id)) return id;
  id = randomId();
  std::ofstream out(file, std::ios::trunc);
  out << id << '\n';
  // Flushing brings out a failed write now; a failed open ends here too.
  if (!out.flush()) log::error("could not keep the device id in " + file.string() + "; it changes on the next start");
  return id;
}

}  // namespace rehearse
