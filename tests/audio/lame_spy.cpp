/*
 * Notes the PCM handed to two LAME encode functions, then passes the same arguments on and returns
 * the library's own result. Under the linker's symbol wrapping, callers reach the __wrap_
 * functions, and the __real_ names lead to LAME. Both append to one list that is not emptied here,
 * so it grows from call to call.
 */
#include "lame_spy.h"

#include <lame/lame.h>

namespace rehearse::test {

std::vector<LameCall>& lameCalls() {
  static std::vector<LameCall> calls;
  return calls;
}

}  // namespace rehearse::test

using rehearse::test::LameCall;
using rehearse::test::lameCalls;

extern "C" {

int __real_lame_encode_buffer(lame_global_flags*, const short int[], const short int[], const int,
                              unsigned char*, const int);
int __real_lame_encode_buffer_interleaved(lame_global_flags*, short int[], int, unsigned char*, int);

int __wrap_lame_encode_buffer(lame_global_flags* gfp, const short int left[], const short int right[],
                              const int frames, unsigned char* out, const int room) {
  lameCalls().push_back(LameCall{1, frames, std::vector<std::int16_t>(left, left + frames)});
  return __real_lame_encode_buffer(gfp, left, right, frames, out, room);
}

int __wrap_lame_encode_buffer_interleaved(lame_global_flags* gfp, short int pcm[], int frames,
                                          unsigned char* out, int room) {
  // Each frame holds two interleaved values, so 1152 frames copy 2304.
  lameCalls().push_back(LameCall{2, frames, std::vector<std::int16_t>(pcm, pcm + 2 * frames)});
  return __real_lame_encode_buffer_interleaved(gfp, pcm, frames, out, room);
}

}  // extern "C"
