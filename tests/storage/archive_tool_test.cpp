/*
 * Runs the built archive tool through the shell and checks its exit codes, its printed output and
 * the archives it writes. Tests fill a scratch folder with generated files, pack it, and open the
 * result again with the program's own reader; the first test also hands it to unzip and Python's
 * zipfile. The generated contents depend only on size and seed, so an expected member can be made
 * again instead of being kept. Archive state is global, so the fixture resets it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/archive.h"
#include "storage/data_directory.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

using glozmu::testing::ReadFileBytes;
using glozmu::testing::RunCommand;
using glozmu::testing::TempDir;

const std::string kTool = GLOZMU_BINARY_DIR "/glozmu-archive";

// Compressible text from a small linear congruential generator: about one word in nine ends in CR
// LF, the others in a space. The last word is cut so that the length is exactly `size`.
std::string Text(size_t size, uint32_t seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 22695477u + 1;
    text += "word" + std::to_string((seed >> 16) % 700) + ((seed >> 8) % 9 ? " " : "\r\n");
  }
  text.resize(size);
  return text;
}

// Bytes with no pattern to compress, from a fixed seed; the packer is expected to store such a
// member instead of deflating it.
std::string Noise(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

class ArchiveToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetArchive(); }
  void TearDown() override { ResetArchive(); }
  // Both output streams go to one file that the next call overwrites, so a comparison with the
  // result also fails on a stray error message.
  std::string Run(const std::string& arguments, int expected = 0) {
    const std::string out = (dir.path() / "out.txt").string();
    EXPECT_EQ(RunCommand(kTool + " " + arguments + " > '" + out + "' 2>&1"), expected) << arguments;
    return ReadFileBytes(out);
  }
  TempDir dir;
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
  // Checks every member against its source file. Only members above 1000 bytes have their method
  // checked (0 stored, 8 deflated), which leaves out the empty file and the tiny script.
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

  gDataDirectory.looseFilesEnabled = false;
  Archive* archive = OpenArchive(dat);
  // The switch is global, so it goes back on before the ASSERT, which leaves the test at once on
  // failure.
  gDataDirectory.looseFilesEnabled = true;
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(gArchive.error, 0);
  size_t points = 0;
  for (const ArchiveEntry& entry : archive->entries) {
    // The low byte of a compressed offset must not be 255: 0x1FF would fail here, 0x200 passes.
    for (const SeekPoint& point : entry.seekPoints) EXPECT_NE(point.compressedOffset & 0xFF, 255);
    points += entry.seekPoints.size();
  }
  EXPECT_GT(points, 20u);  // both large members are indexed within the comment budget

  const std::string verify = Run("verify '" + dat + "'");
  EXPECT_EQ(verify.find("FAIL"), std::string::npos) << verify;
  // Packed as scr/script_quince.ini; the lookup must ignore case and take backslashes for slashes.
  EXPECT_EQ(Run("cat '" + dat + "' 'SCR\\SCRIPT_QUINCE.INI'"), "[MATERIALS]\r\nA = 1\r\n");
  EXPECT_EQ(Run("cat '" + dat + "' 3ds/park.3ds"), Text(900000, 2));
  Run("cat '" + dat + "' missing", 1);
  EXPECT_NE(Run("list '" + dat + "'").find("3DS/CITY.3DS"), std::string::npos);
}

TEST_F(ArchiveToolTest, StoreOptionSeekSpacingAndHelp) {
  dir.Write("src/a.txt", Text(600 << 10, 3));
  const std::string src = (dir.path() / "src").string();
  const std::string stored = (dir.path() / "stored.dat").string();
  const std::string spaced = (dir.path() / "spaced.dat").string();
  Run("pack --store '" + src + "' '" + stored + "'");
  // 600 KiB has room for two multiples of 256 KiB, at 256 and 512, hence the two seek points
  // expected below. The option is also accepted after the paths.
  Run("pack '" + src + "' '" + spaced + "' --seek-every 256");
  gDataDirectory.looseFilesEnabled = false;
  Archive* a = OpenArchive(stored);
  Archive* b = OpenArchive(spaced);
  gDataDirectory.looseFilesEnabled = true;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->entries[0].method, 0);
  EXPECT_TRUE(a->entries[0].seekPoints.empty());
  EXPECT_EQ(b->entries[0].method, 8);
  ASSERT_EQ(b->entries[0].seekPoints.size(), 2u);
  EXPECT_EQ(b->entries[0].seekPoints[1].windowBase, 512 << 10);
  EXPECT_EQ(Run("verify '" + spaced + "'").find("FAIL"), std::string::npos);

  for (const char* command : {"pack", "list", "cat", "verify"})
    EXPECT_NE(Run(std::string(command) + " --help").find("usage: glozmu-archive"), std::string::npos);
  // Exit code 2 stands for a malformed command line, 1 for a well-formed one whose archive or
  // member is not there.
  Run("", 2);
  Run("bogus", 2);
  Run("list", 2);
  Run("list '" + (dir.path() / "nothing.dat").string() + "'", 1);
}

}  // namespace
}  // namespace glozmu
