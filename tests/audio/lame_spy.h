#pragma once
// What the encoder library was handed, recorded by wrapping its entry points at link time
// (see this folder's CMakeLists.txt), so the tests see the real calls and the code under test
// carries no hook for them.
#include <cstdint>
#include <vector>

namespace rehearse::test {

struct LameCall {
  int channels = 0;
  int frames = 0;
  std::vector<std::int16_t> samples;  // interleaved, as handed over
};

std::vector<LameCall>& lameCalls();

}  // namespace rehearse::test
