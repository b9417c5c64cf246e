// The smallest production the player plays: an empty project of the given length built by
// glozmu-sqp, a soundtrack half a second longer (a quiet tone) and a tiny loading module.
#pragma once

#include "support/temp_dir.h"

namespace glozmu::testing {

// False when the project could not be built.
bool WriteTinyProduction(const TempDir& production, double endSeconds);

}  // namespace glozmu::testing
