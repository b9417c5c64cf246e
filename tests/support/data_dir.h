// A test whose production data directory is a fresh scratch folder, with the memory files ready
// and no archive open.
#pragma once

#include <gtest/gtest.h>

#include "storage/archive.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/temp_dir.h"

namespace glozmu::testing {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetArchive();
    ResetDataDirectory();
    InitMemoryFiles();
    SetDataDirectory(dir.path());
  }
  TempDir dir;
};

}  // namespace glozmu::testing
