// What a test needs from the machine (an X display, the dummy Xorg server). Run by hand without it,
// the test skips and says why; under scripts/test, which sets GLOZMU_STRICT=1, it fails instead, so
// that a run never passes on tests that did not run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace glozmu::testing {

inline bool StrictMode() {
  const char* strict = std::getenv("GLOZMU_STRICT");
  return strict != nullptr && std::strcmp(strict, "1") == 0;
}

inline bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The dummy-driver Xorg server that scripts/test starts (full screen, mode lists, gamma), or null.
inline const char* XorgDisplay() { return std::getenv("GLOZMU_XORG_DISPLAY"); }

}  // namespace glozmu::testing

// Use in a test body or SetUp: returns from it, skipped or (in strict mode) failed.
#define GLOZMU_REQUIRE(condition, what)                                       \
  if (!(condition)) {                                                         \
    if (::glozmu::testing::StrictMode()) GTEST_FAIL() << "missing: " << what; \
    GTEST_SKIP() << "needs " << what;                                         \
  }
#define GLOZMU_REQUIRE_DISPLAY() GLOZMU_REQUIRE(::glozmu::testing::HaveDisplay(), "an X display")
#define GLOZMU_REQUIRE_XORG()                                 \
  GLOZMU_REQUIRE(::glozmu::testing::XorgDisplay() != nullptr, \
                 "the dummy Xorg server that scripts/test starts")
