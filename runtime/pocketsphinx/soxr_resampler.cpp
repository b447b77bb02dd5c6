/*
 * Converts mono float samples with libsoxr and appends the result to the caller's vector. Blocks
 * go through process in order, then flush drains the filter, whose state lives in the soxr handle
 * between calls. Each library call writes into space added to the vector beforehand, which is then
 * trimmed to what was made.
 */
#include "runtime/pocketsphinx/soxr_resampler.h"

#include <cmath>

namespace rehearse {

namespace {

unsigned long soxrRecipe(ResamplerKind kind) {
  switch (kind) {
    case ResamplerKind::SoxrQuick: return SOXR_QQ;
    case ResamplerKind::SoxrLow: return SOXR_LQ;
    // Medium, and also whatever kind is not a soxr one.
    default: return SOXR_MQ;
  }
}

}  // namespace

std::unique_ptr<SoxrResampler> SoxrResampler::create(ResamplerKind kind, double inputRate,
                                                     double outputRate) {
  soxr_error_t error = nullptr;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(soxrRecipe(kind), 0);
  soxr_t soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
  if (error) return nullptr;
  return std::unique_ptr<SoxrResampler>(new SoxrResampler(soxr, outputRate / inputRate));
}

SoxrResampler::~SoxrResampler() { soxr_delete(soxr_); }

void SoxrResampler::process(std::span<const float> in, std::vector<float>& out) {
  // Room for all the input's output plus what the filter released from earlier blocks, so
  // that one call normally consumes the whole block; the loop covers the rest.
  while (!in.empty()) {
    std::size_t room = std::size_t(std::ceil(double(in.size()) * ratio_)) + 256;
    std::size_t start = out.size();
    out.resize(start + room);
    std::size_t used = 0, made = 0;
    soxr_process(soxr_, in.data(), in.size(), &used, out.data() + start, room, &made);
    out.resize(start + made);
    in = in.subspan(used);
    if (used == 0 && made == 0) break;
  }
}

void SoxrResampler::flush(std::vector<float>& out) {
  for (;;) {
    constexpr std::size_t room = 4096;
    std::size_t start = out.size();
    out.resize(start + room);
    std::size_t made = 0;
    // A null input tells libsoxr that the input is over, so it releases what the filter held back.
    soxr_process(soxr_, nullptr, 0, nullptr, out.data() + start, room, &made);
    out.resize(start + made);
    // Room left over means the filter is empty: a tail of 5000 samples takes two calls, 4096 and
    // then 904.
    if (made < room) return;
  }
}

}  // namespace rehearse
