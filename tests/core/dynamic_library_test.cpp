/*
 * Checks where the library loader looks: beside the executable or in folders given relative to it,
 * but not in the working directory. A copy of the loaded zlib under another name is the library to
 * find, and its zlibVersion symbol shows that it was opened. Both tests use the same file name
 * near the executable, so each removes its copy at the end.
 */
#include "core/dynamic_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <zlib.h>

#include <filesystem>

#include "support/requirements.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

// A real shared library to copy around: the zlib this program already uses.
std::filesystem::path LoadedZlib() {
  Dl_info info{};
  // If zlib is linked statically, the address belongs to the executable itself; the tests then
  // notice the missing file extension.
  if (!dladdr(reinterpret_cast<void*>(&zlibVersion), &info) || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

TEST(DynamicLibrary, FoundBesideTheExecutableOnly) {
  const std::filesystem::path zlib = LoadedZlib();
  GLOZMU_REQUIRE(!zlib.empty() && zlib.extension() != "", "zlib as a shared library");
  const std::filesystem::path beside = ExecutableDirectory() / "glozmu_test_live.so";
  // Overwriting lets a copy left by an interrupted run be replaced.
  std::filesystem::copy_file(zlib, beside, std::filesystem::copy_options::overwrite_existing);
  DynamicLibrary library = OpenLibraryBesideExecutable("glozmu_test_live.so");
  EXPECT_NE(library.handle, nullptr);
  EXPECT_NE(LibrarySymbol(library, "zlibVersion"), nullptr);
  EXPECT_EQ(LibrarySymbol(library, "STARTSOCK"), nullptr);
  CloseLibrary(library);
  // A copy left here would make the "." case of the next test find a library.
  std::filesystem::remove(beside);

  // In the working directory, or named by a path, it is not looked at.
  testing::TempDir dir;
  std::filesystem::copy_file(zlib, dir.path() / "glozmu_test_live.so");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(OpenLibraryBesideExecutable("glozmu_test_live.so").handle, nullptr);
  EXPECT_EQ(OpenLibraryBesideExecutable("./glozmu_test_live.so").handle, nullptr);
  EXPECT_EQ(OpenLibraryBesideExecutable((dir.path() / "glozmu_test_live.so").string()).handle, nullptr);
  // The checks above are EXPECTs, so a failure still gets here and later tests keep their working
  // directory.
  std::filesystem::current_path(old);
}

// The folders are tried in order, each relative to the executable's directory; none is searched
// by the system.
TEST(DynamicLibrary, FoundInTheFirstFolderNearTheExecutableThatHoldsIt) {
  const std::filesystem::path zlib = LoadedZlib();
  GLOZMU_REQUIRE(!zlib.empty() && zlib.extension() != "", "zlib as a shared library");
  const std::filesystem::path self = ExecutableDirectory();
  const std::filesystem::path plugins = self / "glozmu_test_plugins";
  std::filesystem::create_directories(plugins);
  std::filesystem::copy_file(zlib, plugins / "glozmu_test_live.so",
                             std::filesystem::copy_options::overwrite_existing);
  // Climbs out of the executable's directory and back in, so it names the same folder by way of
  // "..".
  const std::string up = "../" + self.filename().string() + "/glozmu_test_plugins";
  const struct {
    std::initializer_list<std::string_view> folders;
    bool found;
  } cases[] = {{{"."}, false}, {{".", "glozmu_test_plugins"}, true}, {{"nowhere", up}, true}, {{}, false}};
  for (const auto& c : cases) {
    DynamicLibrary library = OpenLibraryNearExecutable("glozmu_test_live.so", c.folders);
    EXPECT_EQ(library.handle != nullptr, c.found) << c.folders.size();
    // On Linux a null handle makes dlsym search the whole process, which has zlibVersion; a
    // library that was not found must still yield no symbol.
    EXPECT_EQ(LibrarySymbol(library, "zlibVersion") != nullptr, c.found);
    CloseLibrary(library);
  }
  std::filesystem::remove_all(plugins);
}

}  // namespace
}  // namespace glozmu
