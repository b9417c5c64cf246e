/*
 * Finds the running executable's folder and loads optional libraries from places relative to it.
 * Opening gives a handle that may be null, and the symbol lookup and closing both accept that.
 */
#include "core/dynamic_library.h"

#include <dlfcn.h>

#include <system_error>

namespace glozmu {

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

DynamicLibrary OpenLibraryNearExecutable(std::string_view name,
                                         std::initializer_list<std::string_view> folders) {
  const std::filesystem::path directory = ExecutableDirectory();
  // dlopen is only ever handed an absolute path: a bare or relative name would make it search the
  // library path or the working directory.
  if (directory.empty() || name.empty() || name.find('/') != std::string_view::npos) return {};
  for (const std::string_view folder : folders) {
    // Folders must be relative, as an absolute one would replace the directory. From `/opt/app`,
    // folder `../lib` gives `/opt/lib/NAME`.
    const std::filesystem::path path = (directory / folder / name).lexically_normal();
    std::error_code error;
    // The first regular file found decides: if it fails to load, later folders are not tried.
    if (path.is_absolute() && std::filesystem::is_regular_file(path, error))
      return {dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)};
  }
  return {};
}

DynamicLibrary OpenLibraryBesideExecutable(std::string_view name) {
  return OpenLibraryNearExecutable(name, {"."});
}

void* LibrarySymbol(const DynamicLibrary& library, const char* name) {
  // dlsym could take a null handle as a request to search the global scope.
  return library.handle ? dlsym(library.handle, name) : nullptr;
}

void CloseLibrary(DynamicLibrary& library) {
  if (library.handle) dlclose(library.handle);
  library.handle = nullptr;
}

}  // namespace glozmu
