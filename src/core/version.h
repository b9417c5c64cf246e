// The project's version (the one CMake's project() names), shown by every program's --version.
#pragma once

namespace glozmu {

extern const char kProjectVersion[];

}  // namespace glozmu
