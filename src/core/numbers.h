// Text-to-number conversion shared by every parser of outside text (script, command line).
// Invalid text raises ConversionError with the engine's own message; nothing below the top level
// catches it, so a bad number ends loading with a report naming the file and line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace glozmu {

class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
  // Where the text came from, when the parser knows it ("scr/script_quince.ini", 12).
  std::string file;
  int line = 0;
};

// Decimal integer with optional sign and leading spaces; must fit 32 bits.
// Raises "\"TEXT\" is an invalid integer".
int32_t ParseInteger(std::string_view text);

// Decimal real with '.' as separator and optional exponent, spaces allowed around it; parsed at
// extended precision. Raises "\"TEXT\" is an invalid float".
long double ParseFloat(std::string_view text);

// Non-throwing forms for callers that decide themselves what bad text means.
bool TryParseInteger(std::string_view text, int32_t& out);
bool TryParseFloat(std::string_view text, long double& out);

// Attaches the source position to a conversion error in flight: `catch (ConversionError& e) {
// AttachLocation(e, file, line); throw; }`. The innermost position wins.
void AttachLocation(ConversionError& error, std::string_view file, int line);

// The one line the top level prints for an unhandled conversion error.
std::string DescribeConversionError(const ConversionError& error);

}  // namespace glozmu
