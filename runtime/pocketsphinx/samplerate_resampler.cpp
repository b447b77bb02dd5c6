/*
 * Converts mono float samples with libsamplerate's streaming calls. Both process and flush go
 * through run, which grows the caller's vector, lets the library write into the new space and cuts
 * the vector back to what was written. The converter's state carries over between blocks, so they
 * must come in order, with flush last.
 */
#include "runtime/pocketsphinx/samplerate_resampler.h"

#include <cmath>

namespace rehearse {

std::unique_ptr<SamplerateResampler> SamplerateResampler::create(ResamplerKind kind,
                                                                 double inputRate,
                                                                 double outputRate) {
  int converter = kind == ResamplerKind::SamplerateLinear ? SRC_LINEAR : SRC_SINC_FASTEST;
  double ratio = outputRate / inputRate;
  if (!src_is_valid_ratio(ratio)) return nullptr;
  int error = 0;
  SRC_STATE* state = src_new(converter, 1, &error);
  if (!state) return nullptr;
  return std::unique_ptr<SamplerateResampler>(new SamplerateResampler(state, ratio));
}

SamplerateResampler::~SamplerateResampler() { src_delete(state_); }

std::size_t SamplerateResampler::run(std::span<const float> in, bool endOfInput,
                                     std::vector<float>& out) {
  // 441 samples from 44.1 to 16 kHz give about 160; the 256 to spare are the whole room when flush
  // passes no input.
  std::size_t room = std::size_t(std::ceil(double(in.size()) * ratio_)) + 256;
  std::size_t start = out.size();
  out.resize(start + room);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = long(in.size());
  data.data_out = out.data() + start;
  data.output_frames = long(room);
  data.end_of_input = endOfInput ? 1 : 0;
  data.src_ratio = ratio_;
  src_process(state_, &data);
  out.resize(start + std::size_t(data.output_frames_gen));
  return std::size_t(data.input_frames_used);
}

void SamplerateResampler::process(std::span<const float> in, std::vector<float>& out) {
  while (!in.empty()) {
    std::size_t before = out.size();
    std::size_t used = run(in, false, out);
    in = in.subspan(used);
    // Nothing taken and nothing written: another round would do the same, so stop rather than
    // spin.
    if (used == 0 && out.size() == before) break;
  }
}

void SamplerateResampler::flush(std::vector<float>& out) {
  for (;;) {
    std::size_t before = out.size();
    run({}, true, out);
    // The tail is over once a round adds nothing.
    if (out.size() == before) return;
  }
}

}  // namespace rehearse
