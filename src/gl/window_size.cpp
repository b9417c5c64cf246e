/*
 * Answers with the size last given to SetWindowSize, or 0 x 0 before that and after a reset.
 */
#include "gl/window_size.h"

namespace glozmu {

WindowSize gWindowSize;

void ResetWindowSize() { gWindowSize = WindowSize{}; }

void SetWindowSize(int32_t width, int32_t height) { gWindowSize = WindowSize{width, height}; }

int32_t CurrentWindowWidth() { return gWindowSize.width; }
int32_t CurrentWindowHeight() { return gWindowSize.height; }

}  // namespace glozmu
