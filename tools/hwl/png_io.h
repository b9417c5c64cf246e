// PNG in and out for the image tool, through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

struct PngPicture {
  int32_t width = 0, height = 0;
  bool colour = false;          // R, G, B rows; otherwise grey
  std::vector<uint8_t> pixels;  // no row padding
};

// Grey PNGs stay grey, everything else becomes RGB; alpha is dropped (composed on black).
bool ReadPng(const std::string& path, PngPicture& picture, std::string& error);
bool WritePng(const std::string& path, const PngPicture& picture, std::string& error);

}  // namespace glozmu
