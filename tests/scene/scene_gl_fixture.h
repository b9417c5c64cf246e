// Scene-section tests that make textures: a real GL context, a fresh data directory, empty scene,
// terrain and material tables, default display state and a seeded run-time generator.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "gl/display_state.h"
#include "image/material.h"
#include "texgen/texture_layers.h"
#include "scene/scene_sections.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "storage/archive.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace glozmu::testing {

class SceneGlTest : public GlTest {
 protected:
  // From a fresh start the first seed would be 0, which leaves the texture generator unseeded.
  static constexpr uint32_t kStart = 12345;
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetArchive();
    ResetDataDirectory();
    InitMemoryFiles();
    SetDataDirectory(dir.path());
    ResetTables();
  }
  void ResetTables() {
    ResetSceneTable();
    ResetTerrainTable();
    ResetMaterials();
    ResetTextureGenerator();
    ResetDisplayState();
    ResetRandom();
    gRandom.state = kStart;
  }
  void Load(const std::string& script) {
    dir.Write("scr/script_quince.ini", script);
    LoadScenes("scr\\script_quince.ini");
  }
  TempDir dir;
};

}  // namespace glozmu::testing
