/*
 * Runs the glozmu-archive program on files in a temporary directory and checks the archives it
 * writes from two sides: with unzip and Python's zipfile, and with the engine's own OpenArchive,
 * whose error code is read from the global gArchive. The larger inputs are generated from fixed
 * seeds, so expected bytes can be built again for a comparison. Run starts the tool, checks its
 * exit status, returns its standard output and leaves its standard error in lastError, which the
 * next Run overwrites.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/archive.h"
#include "storage/data_directory.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

using glozmu::testing::RunCommand;
using glozmu::testing::TempDir;

// The same size and seed give the same text, as the 32-bit arithmetic wraps. Only 700 different
// words occur (word0 to word699), so the text deflates well. A line break follows a word when
// (seed >> 8) is a multiple of 9, otherwise a space.
std::string Text(size_t size, uint32_t seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 22695477u + 1;
    text += "word" + std::to_string((seed >> 16) % 700) + ((seed >> 8) % 9 ? " " : "\r\n");
  }
  // The loop adds whole words and can overshoot, so the end is cut, possibly inside a word.
  text.resize(size);
  return text;
}

std::string Noise(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

class ArchiveToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetArchive();
    ResetDataDirectory();
    // The archives the tool writes are read back here the way the tool reads them.
    gDataDirectory.looseFilesEnabled = false;
  }
  // The tool's standard output; its exit status must be the expected one.
  std::string Run(const std::string& arguments, int expected = 0) {
    // A wrong status does not stop the test: gtest's ASSERT macros need a void function, and this
    // one returns the output.
    const testing::ToolRun run = testing::RunTool(dir, "glozmu-archive", arguments);
    EXPECT_EQ(run.status, expected) << arguments << "\n" << run.err;
    lastError = run.err;
    return run.out;
  }
  TempDir dir;
  std::string lastError;
};

TEST_F(ArchiveToolTest, PackedArchivesReadEverywhereWithSeekIndex) {
  dir.Write("src/scr/script_quince.ini", "[MATERIALS]\r\nA = 1\r\n");
  dir.Write("src/3DS/CITY.3DS", Text(3 << 20, 1));
  dir.Write("src/3DS/PARK.3DS", Text(900000, 2));
  dir.Write("src/noise.bin", Noise(100000));
  dir.Write("src/empty", "");
  const std::string src = (dir.path() / "src").string();
  const std::string dat = (dir.path() / "velkarin.dat").string();
  Run("pack '" + src + "' '" + dat + "'");

  EXPECT_EQ(RunCommand("unzip -tq '" + dat + "' > /dev/null"), 0);
  // Every member is compared byte for byte, but the method only above 1000 bytes, so the short
  // script and the empty file may be stored or deflated.
  const std::string python =
      "import sys,zipfile,os\n"
      "z=zipfile.ZipFile(sys.argv[1]); src=sys.argv[2]\n"
      "assert z.testzip() is None\n"
      "assert len(z.comment) <= 1478 and z.comment.startswith(b'OMZ')\n"
      "for i in z.infolist():\n"
      "  assert z.read(i) == open(os.path.join(src,i.filename),'rb').read(), i.filename\n"
      "  if i.file_size > 1000: assert i.compress_type == (0 if i.filename == 'noise.bin' else 8), "
      "i.filename\n";
  dir.Write("check.py", python);
  EXPECT_EQ(RunCommand("python3 '" + (dir.path() / "check.py").string() + "' '" + dat + "' '" + src + "'"),
            0);

  Archive* archive = OpenArchive(dat);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(gArchive.error, 0);
  size_t points = 0;
  for (const ArchiveEntry& entry : archive->entries) {
    for (const SeekPoint& point : entry.seekPoints) EXPECT_NE(point.compressedOffset & 0xFF, 255);
    points += entry.seekPoints.size();
  }
  EXPECT_GT(points, 20u);  // both large members are indexed within the comment budget

  const std::string verify = Run("verify '" + dat + "'");
  EXPECT_EQ(verify.find("FAIL"), std::string::npos) << verify;
  // The member was packed as scr/script_quince.ini, so the lookup must ignore case and accept a
  // backslash as the separator.
  EXPECT_EQ(Run("cat '" + dat + "' 'SCR\\SCRIPT_QUINCE.INI'"), "[MATERIALS]\r\nA = 1\r\n");
  EXPECT_EQ(Run("cat '" + dat + "' 3ds/park.3ds"), Text(900000, 2));
  Run("cat '" + dat + "' missing", 1);
  EXPECT_NE(lastError.find("missing: no such file (error 2)"), std::string::npos) << lastError;
  EXPECT_NE(Run("list '" + dat + "'").find("3DS/CITY.3DS"), std::string::npos);
}

TEST_F(ArchiveToolTest, StoreOptionAndSeekSpacing) {
  dir.Write("src/a.txt", Text(600 << 10, 3));
  const std::string src = (dir.path() / "src").string();
  const std::string stored = (dir.path() / "stored.dat").string();
  const std::string spaced = (dir.path() / "spaced.dat").string();
  Run("pack --store '" + src + "' '" + stored + "'");
  // With a point every 256 KiB, a text of 600 KiB gets two, at 256 and 512 KiB; the next, at 768,
  // would lie past the end. The option is also accepted after the paths here.
  Run("pack '" + src + "' '" + spaced + "' --seek-every=256");
  Archive* a = OpenArchive(stored);
  Archive* b = OpenArchive(spaced);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->entries[0].method, 0);
  EXPECT_TRUE(a->entries[0].seekPoints.empty());
  EXPECT_EQ(b->entries[0].method, 8);
  ASSERT_EQ(b->entries[0].seekPoints.size(), 2u);
  EXPECT_EQ(b->entries[0].seekPoints[1].windowBase, 512 << 10);
  EXPECT_EQ(Run("verify '" + spaced + "'").find("FAIL"), std::string::npos);
}

// What goes wrong is said in words, with the code.
TEST_F(ArchiveToolTest, ErrorsAreDescribed) {
  dir.Write("text.dat", "plain text, not an archive");
  const std::string badComment = (dir.path() / "comment.dat").string();
  // zip -z takes the archive comment from standard input, so this is a readable ZIP whose comment
  // is XYZ.
  ASSERT_EQ(RunCommand("cd '" + dir.path().string() +
                       "' && echo hi > hi.txt && printf XYZ | zip -q -z comment.dat hi.txt"),
            0);
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"list /nonexistent", 1, "glozmu-archive: cannot open /nonexistent: no such file (error 2)"},
      {"list '" + dir.path().string() + "'", 1, "no such file (error 2)"},
      {"verify '" + (dir.path() / "text.dat").string() + "'", 1,
       "not a ZIP archive, or damaged: a member header has an unknown signature (error 306)"},
      {"list '" + badComment + "'", 0,
       "the archive comment is not a seek index (it does not start with \"OMZ\") (error 313)"},
  };
  // The message is looked for whatever the status: the archive with the foreign comment still
  // lists with status 0 and only complains on standard error.
  for (const auto& c : cases) {
    Run(c.arguments, c.status);
    EXPECT_NE(lastError.find(c.message), std::string::npos) << c.arguments << "\n" << lastError;
  }
}

}  // namespace
}  // namespace glozmu
