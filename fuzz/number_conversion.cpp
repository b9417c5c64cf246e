// Number conversion over arbitrary text: never crashes, and agrees with itself between the
// throwing and the non-throwing forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t i = 0;
  long double f = 0;
  const bool intOk = glozmu::TryParseInteger(text, i);
  const bool floatOk = glozmu::TryParseFloat(text, f);
  try {
    if (glozmu::ParseInteger(text) != i || !intOk) std::abort();
  } catch (const glozmu::ConversionError&) {
    if (intOk) std::abort();
  }
  try {
    glozmu::ParseFloat(text);
    if (!floatOk) std::abort();
  } catch (const glozmu::ConversionError&) {
    if (floatOk) std::abort();
  }
  // Every integer is also a float.
  if (intOk && !floatOk) std::abort();
  return 0;
}
