#include "app/install_layout.h"

#include <system_error>

namespace glozmu {

// Both relative to the installed player's folder; the build sets them from the install layout.
static_assert(sizeof(GLOZMU_LIBRARY_FROM_PLAYER) > 1 && sizeof(GLOZMU_DATA_FROM_PLAYER) > 1);

DynamicLibrary OpenPlayerLibrary(std::string_view name) {
  return OpenLibraryNearExecutable(name, {".", GLOZMU_LIBRARY_FROM_PLAYER});
}

std::filesystem::path SampleProductionDirectory() {
  const std::filesystem::path player = ExecutableDirectory();
  if (player.empty()) return {};
  for (const char* folder : {"demo", GLOZMU_DATA_FROM_PLAYER}) {
    const std::filesystem::path directory = (player / folder).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(directory / "velkarin.dat", error)) return directory;
  }
  return {};
}

}  // namespace glozmu
