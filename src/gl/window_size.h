// The size of the window (or game-mode screen) being drawn into, for the code that sizes canvases
// and grabs from it without asking the windowing library. Whoever owns the window (the player, a
// test fixture, a benchmark) sets it when the window opens and on every reshape.
#pragma once

#include <cstdint>

namespace glozmu {

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
};
extern WindowSize gWindowSize;
void ResetWindowSize();

void SetWindowSize(int32_t width, int32_t height);
int32_t CurrentWindowWidth();
int32_t CurrentWindowHeight();

}  // namespace glozmu
