/*
 * Converts decimal text to 32-bit integers and extended-precision reals. The Try functions do the
 * parsing and report bad text by returning false, leaving the output untouched; ParseInteger and
 * ParseFloat wrap them and throw ConversionError instead. A caller that knows the source position
 * can add it with AttachLocation before DescribeConversionError builds the message.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>

namespace glozmu {

namespace {

std::string_view SkipLeadingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rough power of ten of a well-formed unsigned decimal: positive for huge, negative for tiny.
long long DecimalOrder(std::string_view s) {
  // Counts integer digits from the first nonzero one, or else the zeros right after the point,
  // then adds the exponent: `12e5000` gives 2 + 5000 = 5002, `0.001e-5000` gives -2 - 5000 =
  // -5002.
  size_t i = 0;
  long long integerDigits = 0, leadingFractionZeros = 0;
  bool nonZero = false;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    nonZero = nonZero || s[i] != '0';
    if (nonZero) ++integerDigits;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && IsDigit(s[i]); ++i) {
      if (!nonZero && s[i] == '0') ++leadingFractionZeros;
      nonZero = nonZero || s[i] != '0';
    }
  }
  // A mantissa of zeros counts as tiny whatever its exponent, so it can never be taken for an
  // overflow.
  if (!nonZero) return -1;
  // The exponent stops growing once it reaches 1000000000, so a very long run of digits cannot
  // overflow the sum.
  long long exponent = 0;
  if (i < s.size()) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size(); ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - '0');
    if (negative) exponent = -exponent;
  }
  return (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
}

}  // namespace

bool TryParseInteger(std::string_view text, int32_t& out) {
  std::string_view s = SkipLeadingSpaces(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // The 64-bit value is checked after each digit, so it cannot overflow. The limit is one above
  // INT32_MAX to let `-2147483648` through; the same digits without the minus are refused after
  // the sign is applied.
  int64_t value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool TryParseFloat(std::string_view text, long double& out) {
  std::string_view s = SkipLeadingSpaces(text);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Shape check first: digits [. digits] [E [sign] digits], at least one mantissa digit.
  size_t i = 0, mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    if (expDigits == 0) return false;
    i = j;
  }
  // Leftover characters make the text invalid, so `1.5x`, `inf` and `nan` are refused, while `.5`
  // and `5.` pass.
  if (i != s.size()) return false;
  long double value = 0;
  // The sign is already removed because from_chars does not accept a leading plus; it is put back
  // at the end.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (end != s.data() + s.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Overflow is an invalid number; underflow quietly becomes zero. Tell them apart by the
    // decimal order of the first significant digit.
    if (DecimalOrder(s) > 0) return false;
    value = 0;
  } else if (ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

int32_t ParseInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryParseInteger(text, value))
    throw ConversionError("\"" + std::string(text) + "\" is an invalid integer");
  return value;
}

long double ParseFloat(std::string_view text) {
  long double value = 0;
  if (!TryParseFloat(text, value)) throw ConversionError("\"" + std::string(text) + "\" is an invalid float");
  return value;
}

void AttachLocation(ConversionError& error, std::string_view file, int line) {
  // The first caller to attach a position is the innermost, so outer ones must not overwrite it.
  if (!error.file.empty()) return;
  error.file = std::string(file);
  error.line = line;
}

std::string DescribeConversionError(const ConversionError& error) {
  if (error.file.empty()) return error.what();
  std::string where = error.file;
  // A line of 0 means unknown and is left out, giving `file: message` instead of `file:12:
  // message`.
  if (error.line > 0) where += ":" + std::to_string(error.line);
  return where + ": " + error.what();
}

}  // namespace glozmu
