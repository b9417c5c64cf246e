// What comes with the player, found relative to its own executable: beside it in a build folder,
// in the places `cmake --install` gives them once installed. Never the working directory.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/dynamic_library.h"

namespace glozmu {

// A library of the player's own (zep_live.so): beside it, else in its installed folder.
DynamicLibrary OpenPlayerLibrary(std::string_view name);

// The sample production that came with the player (the build's demo folder beside it, else the
// installed one), or empty when neither holds one.
std::filesystem::path SampleProductionDirectory();

}  // namespace glozmu
