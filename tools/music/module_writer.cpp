/*
 * Builds the module in one string: a zeroed 1084-byte header filled in at fixed offsets, then the
 * patterns, then the sample data. Nothing in the output says where a sample starts, so the pattern
 * count and sample lengths implied by the header must agree exactly with what is appended. Values
 * that do not fit their fields are cut, clamped or masked, not refused.
 */
#include "music/module_writer.h"

#include <algorithm>

namespace glozmu {
namespace {

constexpr int kPeriods[3][12] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
};

// High byte first: 428 (0x01AC) is stored as 01 AC. Higher bits are dropped, so callers limit the
// value first.
void PutWord(std::string& out, size_t at, size_t value) {
  out[at] = char((value >> 8) & 0xFF);
  out[at + 1] = char(value & 0xFF);
}

}  // namespace

int ModulePeriod(int octave, int semitone) {
  return kPeriods[std::clamp(octave, 1, 3) - 1][std::clamp(semitone, 0, 11)];
}

std::string WriteModule(const Module& module) {
  // The zeros pad short names and leave unused sample slots at length 0. Each replace below swaps
  // equal lengths, or the later offsets would shift.
  std::string out(1084, '\0');
  out.replace(0, std::min<size_t>(module.title.size(), 20), module.title.substr(0, 20));
  const size_t sampleCount = std::min<size_t>(module.samples.size(), 31);
  for (size_t i = 0; i < sampleCount; ++i) {
    const ModuleSample& sample = module.samples[i];
    const size_t at = 20 + i * 30;
    out.replace(at, std::min<size_t>(sample.name.size(), 22), sample.name.substr(0, 22));
    // Lengths are counted in words of two bytes, at most 65535 of them.
    const size_t words = std::min<size_t>((sample.data.size() + 1) / 2, 65535);
    PutWord(out, at + 22, words);
    out[at + 24] = 0;  // finetune
    out[at + 25] = char(std::clamp(sample.volume, 0, 64));
    const size_t loopStart = std::min(sample.loopStart / 2, words);
    // The loop may not run past the sample: with 32 words and a start at word 20, at most 12
    // remain.
    const size_t loopLength = std::min(sample.loopLength / 2, words - loopStart);
    PutWord(out, at + 26, loopStart);
    PutWord(out, at + 28, loopLength);
  }
  const size_t orders = std::min<size_t>(module.order.size(), 128);
  out[950] = char(orders);
  out[951] = char(127);
  for (size_t i = 0; i < orders; ++i) out[952 + i] = char(module.order[i]);
  out.replace(1080, 4, "M.K.");
  // Players count the patterns from the highest one the order names: exactly those are written
  // (missing ones empty), or the samples would be read from the wrong place.
  size_t patternCount = 0;
  for (size_t i = 0; i < orders; ++i) patternCount = std::max<size_t>(patternCount, module.order[i] + 1);
  const ModulePattern empty;
  for (size_t p = 0; p < patternCount; ++p) {
    const ModulePattern& pattern = p < module.patterns.size() ? module.patterns[p] : empty;
    for (const auto& row : pattern.rows) {
      for (const ModuleCell& cell : row) {
        const int sample = std::clamp(cell.sample, 0, 31);
        const int period = std::clamp(cell.period, 0, 0xFFF);
        // The sample number is split over two bytes: sample 17, period 428, effect 12 and param 64
        // give 11 AC 1C 40.
        out += char((sample & 0xF0) | (period >> 8));
        out += char(period & 0xFF);
        out += char(((sample & 0x0F) << 4) | (cell.effect & 0x0F));
        out += char(cell.param & 0xFF);
      }
    }
  }
  for (size_t i = 0; i < sampleCount; ++i) {
    const std::vector<int8_t>& data = module.samples[i].data;
    // Must round as the header's word count does: 5 bytes are announced as 3 words and written as
    // 6 bytes.
    const size_t bytes = std::min<size_t>((data.size() + 1) / 2, 65535) * 2;
    for (size_t b = 0; b < bytes; ++b) out += char(b < data.size() ? data[b] : 0);
  }
  return out;
}

}  // namespace glozmu
