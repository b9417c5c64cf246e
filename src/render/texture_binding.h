// Binds a scene texture for the quads that follow, with its texture environment mode.
#pragma once

#include <cstdint>

namespace glozmu {

void BindTextureWithEnvMode(int32_t texture, int32_t envMode);

}  // namespace glozmu
