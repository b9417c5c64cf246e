// Optional libraries the player looks for in folders fixed relative to its own executable (beside it
// in a build folder, its installed place otherwise): never in the working directory or through the
// system's library search, so a show started from a download folder cannot be handed a foreign
// library.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace glozmu {

struct DynamicLibrary {
  void* handle = nullptr;
};

// The directory that holds the running executable.
std::filesystem::path ExecutableDirectory();

// Loads `name` from the first of `folders` (relative to the executable's directory, "." for the
// directory itself) that holds it; an empty handle when none does or it cannot load.
DynamicLibrary OpenLibraryNearExecutable(std::string_view name,
                                         std::initializer_list<std::string_view> folders);

// The same in the executable's directory alone.
DynamicLibrary OpenLibraryBesideExecutable(std::string_view name);

// The address of an exported symbol, or null.
void* LibrarySymbol(const DynamicLibrary& library, const char* name);

void CloseLibrary(DynamicLibrary& library);

}  // namespace glozmu
