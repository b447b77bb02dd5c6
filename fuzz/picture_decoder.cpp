// The picture decoder over any body an image request can bring: the declared size is read
// from the header first and a picture beyond the limits is never decoded; one that decodes
// has exactly the size its header declared, so the header check cannot be gone round.
#include <cstdint>

#include "core/image_decoding.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rehearse::Bytes body(data, data + size);
  auto declared = rehearse::declaredPictureSize(body);
  auto texture = rehearse::decodeImage(body, "fuzz");
  if (!texture) return 0;
  check(declared && rehearse::withinPictureLimits(*declared));
  check(texture->width == declared->width && texture->height == declared->height);
  check(texture->rgba.size() == std::size_t(texture->width) * std::size_t(texture->height) * 4);
  return 0;
}
