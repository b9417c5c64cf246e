#include "core/dynamic_library.h"

#include <dlfcn.h>

#include <system_error>

namespace glozmu {

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

DynamicLibrary OpenLibraryBesideExecutable(std::string_view name) {
  const std::filesystem::path directory = ExecutableDirectory();
  // A bare or relative name would make dlopen search the library path or the working directory.
  if (directory.empty() || name.empty() || name.find('/') != std::string_view::npos) return {};
  const std::filesystem::path path = directory / std::filesystem::path(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  return {dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)};
}

void* LibrarySymbol(const DynamicLibrary& library, const char* name) {
  return library.handle ? dlsym(library.handle, name) : nullptr;
}

void CloseLibrary(DynamicLibrary& library) {
  if (library.handle) dlclose(library.handle);
  library.handle = nullptr;
}

}  // namespace glozmu
