/*
 * Loads a sequencer project from a temporary data directory through the memory file layer. After a
 * successful and a failed load alike, opening another file shows whether the loader gave its slot
 * back.
 */
#include <gtest/gtest.h>

#include "sqp_bytes.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/data_dir.h"
#include "project/sequencer_project.h"

namespace glozmu {
namespace {

class ProjectFile : public testing::DataDirTest {
 protected:
  // The slot the loader used is free again: the next file goes to the first slot.
  void ExpectSlotsFree() {
    MemoryFile next;
    ASSERT_TRUE(OpenMemoryFile("scr\\script.sqp", next));
    EXPECT_EQ(next.position, 0);
    CloseMemoryFile(next);
  }
};

TEST_F(ProjectFile, LoadsThroughAMemoryFileAndClosesIt) {
  testing::SqpBytes f;
  f.Header(1, 2, "show", {}, 1).Track(0, 0, 1, 7, 1, true, 1).Clip("gl", "grab", 0);
  // The case and the slash differ from the path loaded below, so the lookup has to ignore both.
  dir.Write("Scr/Script.SQP", f.bytes);
  SequencerProject p;
  ASSERT_TRUE(LoadSequencerProject("scr\\script.sqp", p));
  EXPECT_EQ(p.name, "SHOW");
  EXPECT_EQ(p.endFrame, 120);
  ASSERT_EQ(p.tracks.size(), 1u);
  EXPECT_EQ(p.tracks[0].layer, 7);
  EXPECT_EQ(p.tracks[0].clips[0].family, "GL");
  ExpectSlotsFree();
}

TEST_F(ProjectFile, MissingFileGivesTheEmptyProject) {
  SequencerProject p;
  p.name = "OLD";
  p.tracks.resize(3);
  p.trackCount = 3;
  EXPECT_FALSE(LoadSequencerProject("scr\\script.sqp", p));
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.trackCount, 0);
  EXPECT_TRUE(p.tracks.empty());
  // ExpectSlotsFree needs a file it can open, and an empty one will do. Written before the load,
  // it would no longer test a missing file.
  dir.Write("scr/script.sqp", "");
  ExpectSlotsFree();
}

}  // namespace
}  // namespace glozmu
