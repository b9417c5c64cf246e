// Names and lines in the data are short strings: at most 255 bytes (material names 100). Longer
// text is cut, never rejected.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glozmu {

constexpr size_t kShortStringMax = 255;
constexpr size_t kMaterialNameMax = 100;

inline std::string ShortString(std::string_view text, size_t max = kShortStringMax) {
  return std::string(text.substr(0, max));
}

// Record lookup by name: the pattern must occur in the name; an empty pattern matches nothing.
inline bool NameContains(std::string_view name, std::string_view pattern) {
  return !pattern.empty() && name.find(pattern) != std::string_view::npos;
}

inline bool NameEquals(std::string_view name, std::string_view other) { return name == other; }

// a-z become A-Z; every other byte stays.
inline void UpperCaseAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
inline std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  UpperCaseAscii(out);
  return out;
}

}  // namespace glozmu
