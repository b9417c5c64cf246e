// Text over the picture in the unit square of the viewport with GLUT's stroke glyphs, and the
// statistics overlay shown with `d` in the lower letterbox bar.
#pragma once

#include <cstdint>
#include <string_view>

namespace glozmu {

// Starts the text at (x, y) of the unit square (y upwards). Line width and blending are the
// caller's; lighting, texturing, matrix mode and colour come back as they were.
void DrawText(std::string_view text, float x, float y, float scaleX, float scaleY, float red, float green,
              float blue);

// The overlay block of the display callback for a frame at stream time ms: stream time, scene
// count, texture limit, draw counters (zeroed once shown) and the average and current frame rates.
void DrawOverlay(int32_t ms);

}  // namespace glozmu
