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
  if (!dladdr(reinterpret_cast<void*>(&zlibVersion), &info) || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

TEST(DynamicLibrary, FoundBesideTheExecutableOnly) {
  const std::filesystem::path zlib = LoadedZlib();
  GLOZMU_REQUIRE(!zlib.empty() && zlib.extension() != "", "zlib as a shared library");
  const std::filesystem::path beside = ExecutableDirectory() / "glozmu_test_live.so";
  std::filesystem::copy_file(zlib, beside, std::filesystem::copy_options::overwrite_existing);
  DynamicLibrary library = OpenLibraryBesideExecutable("glozmu_test_live.so");
  EXPECT_NE(library.handle, nullptr);
  EXPECT_NE(LibrarySymbol(library, "zlibVersion"), nullptr);
  EXPECT_EQ(LibrarySymbol(library, "STARTSOCK"), nullptr);
  CloseLibrary(library);
  std::filesystem::remove(beside);

  // In the working directory, or named by a path, it is not looked at.
  testing::TempDir dir;
  std::filesystem::copy_file(zlib, dir.path() / "glozmu_test_live.so");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(OpenLibraryBesideExecutable("glozmu_test_live.so").handle, nullptr);
  EXPECT_EQ(OpenLibraryBesideExecutable("./glozmu_test_live.so").handle, nullptr);
  EXPECT_EQ(OpenLibraryBesideExecutable((dir.path() / "glozmu_test_live.so").string()).handle, nullptr);
  std::filesystem::current_path(old);
}

}  // namespace
}  // namespace glozmu
