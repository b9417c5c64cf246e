// Optional libraries the player looks for beside its own executable (never in the working
// directory, so a show started from a download folder cannot be handed a foreign library).
#pragma once

#include <filesystem>
#include <string_view>

namespace glozmu {

struct DynamicLibrary {
  void* handle = nullptr;
};

// The directory that holds the running executable.
std::filesystem::path ExecutableDirectory();

// Loads `name` from the executable's directory; an empty handle when it is missing or cannot load.
DynamicLibrary OpenLibraryBesideExecutable(std::string_view name);

// The address of an exported symbol, or null.
void* LibrarySymbol(const DynamicLibrary& library, const char* name);

void CloseLibrary(DynamicLibrary& library);

}  // namespace glozmu
