// Project files byte by byte, written straight from the file layout, for reader tests that must
// not depend on our own project compiler.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glozmu::testing {

// Builds a project file in memory by appending fields to one string, so call order is file order.
// Text goes in as lines ending in CR LF, numbers as unpadded little-endian binary. Each writer
// returns the object for chaining: Header, then each Track followed by its Clips, each Clip by its
// Parameters. Track, clip and parameter counts are written as passed, unchecked against what
// follows.
struct SqpBytes {
  std::string bytes;

  SqpBytes& Line(std::string_view text) {
    bytes += text;
    bytes += "\r\n";
    return *this;
  }
  // Shifting picks bytes by value, so the low byte comes first on any host: -9 becomes F7 FF FF
  // FF.
  SqpBytes& Int32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes += char(uint32_t(v) >> (8 * i) & 0xFF);
    return *this;
  }
  SqpBytes& Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes += char(bits >> (8 * i) & 0xFF);
    return *this;
  }
  SqpBytes& Byte(uint8_t v) {
    bytes += char(v);
    return *this;
  }

  SqpBytes& Header(double start, double end, std::string_view name, const std::vector<double>& markers,
                   int32_t trackCount) {
    Line("editor").Line("version").Double(start).Line("ignored").Double(-1).Double(end).Double(-2).Line(name);
    Int32(int32_t(markers.size()));
    for (double m : markers) Double(m);
    return Int32(77).Int32(trackCount);
  }
  // Note the file's order: offset before length.
  SqpBytes& Track(double start, double offset, double length, uint8_t layer, double speed, bool enabled,
                  uint8_t clipCount) {
    Line("track name")
        .Int32(-9)
        .Double(start)
        .Double(offset)
        .Double(length)
        .Byte(layer)
        .Byte(0xEE)
        .Byte(0xDD);
    return Double(speed).Byte(enabled ? 1 : 0).Byte(clipCount);
  }
  SqpBytes& Clip(std::string_view family, std::string_view command, uint8_t paramCount) {
    return Line(family).Line(command).Byte(paramCount);
  }
  struct Param {
    std::string name = "X";
    uint8_t kind = 0;
    double value = 0, frequency = 0, amplitude = 0, bias = 0, phaseDegrees = 0;
    std::vector<std::pair<double, double>> keys;  // position 0..1, value
    int keyCount = -1;                            // written count; -1: keys.size()
    double minimum = -100, maximum = 100;
    std::string text;
  };
  // A keyCount of 0 or more changes only the count byte, since every entry of keys is still
  // written: keyCount 5 with two keys gives a 5 followed by 32 bytes. The count wraps at 256.
  SqpBytes& Parameter(const Param& p) {
    Line(p.name).Byte(p.kind).Double(p.value).Double(p.frequency).Double(p.amplitude).Double(p.bias);
    Double(p.phaseDegrees).Byte(uint8_t(p.keyCount < 0 ? p.keys.size() : size_t(p.keyCount)));
    for (const auto& [position, value] : p.keys) Double(position).Double(value);
    return Double(p.minimum).Double(p.maximum).Line(p.text);
  }

  // Points into bytes without copying, so a later append can leave it dangling; take it once the
  // file is complete.
  std::span<const uint8_t> Span() const {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }
};

}  // namespace glozmu::testing
