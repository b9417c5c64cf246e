// A test whose production data directory is a fresh scratch folder, with the memory files ready.
#pragma once

#include <gtest/gtest.h>

#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/temp_dir.h"

namespace glozmu::testing {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataDirectory(dir.path());
    InitMemoryFiles();
  }
  void TearDown() override {
    FreeMemoryFiles();
    SetDataDirectory(".");
  }
  TempDir dir;
};

}  // namespace glozmu::testing
