/*
 * Checks the in-memory files: how names resolve to loose files, how the two slots are shared, and
 * how reads, seeks and lines behave at the edges. Positions are offsets into one common range, so
 * a file in the first slot starts at 0 and one in the second at kSecondSlotOffset. An open file
 * holds its slot until it is closed, which is why the order of opens and closes matters
 * throughout. The base fixture points the data directory at a fresh scratch folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/data_dir.h"

namespace glozmu {
namespace {

using glozmu::testing::TempDir;

class MemoryFileTest : public testing::DataDirTest {
 protected:
  // Reads from the current position to the end and leaves the position there. The position must
  // not be past the end, or the size would come from a negative number.
  std::string ReadAll(MemoryFile& file) {
    std::string bytes(size_t(file.end - file.position), '\0');
    ReadMemoryFile(file, bytes.data(), int32_t(bytes.size()));
    return bytes;
  }
};

TEST_F(MemoryFileTest, LooseNamesResolveCaseInsensitivelyBelowTheDataDirectory) {
  dir.Write("Scr/Script_Quince.ini", "quince");
  dir.Write("3ds/City.3ds", "city");
  dir.Write("3ds/CITY.3DS", "exact");
  dir.Write("outside.txt", "no");
  struct Case {
    const char* name;
    const char* bytes;
  };
  // An exact spelling wins over one that differs in case, and 3DS\city.3ds, which matches neither
  // file exactly, must give CITY.3DS. outside.txt does lie in the data directory, so its two rows
  // come back empty because of the ".." and the leading backslash, not because the file is absent.
  const Case cases[] = {{"scr\\script_quince.ini", "quince"},
                        {"SCR/SCRIPT_QUINCE.INI", "quince"},
                        {"3DS\\CITY.3DS", "exact"},
                        {"3ds\\City.3ds", "city"},
                        {"3DS\\city.3ds", "exact"},
                        {"scr\\..\\outside.txt", ""},
                        {"\\outside.txt", ""},
                        {"scr", ""},
                        {"missing.bin", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    MemoryFile file;
    // Opening succeeds even when nothing is found: the file is then simply empty.
    ASSERT_TRUE(OpenMemoryFile(c.name, file)) << c.name;
    EXPECT_EQ(ReadAll(file), c.bytes) << c.name;
    EXPECT_EQ(file.position, file.end) << c.name;
    // Without this close the third case would find both slots taken and its open would be refused.
    CloseMemoryFile(file);
  }
  EXPECT_FALSE(ResolveLooseFile((dir.path() / "outside.txt").string()));
}

TEST_F(MemoryFileTest, SlotsFollowOpeningOrderAndAThirdOpenIsRefused) {
  dir.Write("a.bin", "AAAA");
  dir.Write("b.bin", "BB");
  MemoryFile a, b, c, d;
  ASSERT_TRUE(OpenMemoryFile("a.bin", a));
  EXPECT_EQ(a.position, 0);
  EXPECT_EQ(a.end, 4);
  ASSERT_TRUE(OpenMemoryFile("b.bin", b));
  EXPECT_EQ(b.position, kSecondSlotOffset);
  EXPECT_EQ(b.end, kSecondSlotOffset + 2);

  ::testing::internal::CaptureStderr();
  // A refused open, unlike a missing file, returns false and names the file on stderr. It still
  // leaves c empty, with position equal to end, so a reading loop stops at once.
  EXPECT_FALSE(OpenMemoryFile("a.bin", c));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("a.bin"), std::string::npos);
  EXPECT_EQ(c.position, c.end);
  EXPECT_TRUE(MemoryFileBytes(c).empty());
  CloseMemoryFile(c);  // refused: releases nothing

  // Both files still read whole, so closing the refused one did not free a slot in use.
  EXPECT_EQ(ReadAll(b), "BB");
  EXPECT_EQ(ReadAll(a), "AAAA");
  CloseMemoryFile(b);
  CloseMemoryFile(a);
  ASSERT_TRUE(OpenMemoryFile("b.bin", d));
  // b.bin was in the second slot before; with both free it gets the first, so the slot depends on
  // what is open and not on the file.
  EXPECT_EQ(d.position, 0);
  EXPECT_EQ(ReadAll(d), "BB");
  CloseMemoryFile(d);
}

TEST_F(MemoryFileTest, FilesLargerThanTheirSlotLoadWholeAndKeepTheirOffsets) {
  std::string big(kMemoryFileBufferSize + 1000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is 1792 + 1, which is 1 as a char. Data shifted by 256 would therefore show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
  dir.Write("big.bin", big);
  dir.Write("small.bin", "xyz");
  MemoryFile first, second, third;
  ASSERT_TRUE(OpenMemoryFile("big.bin", first));
  ASSERT_TRUE(OpenMemoryFile("big.bin", second));
  EXPECT_EQ(second.position, kSecondSlotOffset);
  // The end is the slot's start plus the full size, even though that runs past
  // kMemoryFileBufferSize.
  EXPECT_EQ(second.end, kSecondSlotOffset + int32_t(big.size()));
  EXPECT_EQ(ReadAll(second), big);
  CloseMemoryFile(second);
  // Takes the slot that the second big file gave up while the first is still open, and must not
  // disturb the first one's bytes.
  ASSERT_TRUE(OpenMemoryFile("small.bin", third));
  EXPECT_EQ(ReadAll(third), "xyz");
  CloseMemoryFile(third);
  EXPECT_EQ(ReadAll(first), big);
  CloseMemoryFile(first);
}

TEST_F(MemoryFileTest, ReadsPastTheEndGiveZerosAndNeverLeaveTheFile) {
  dir.Write("a.bin", "1234");
  dir.Write("b.bin", "5678");
  MemoryFile a, b;
  ASSERT_TRUE(OpenMemoryFile("a.bin", a));
  ASSERT_TRUE(OpenMemoryFile("b.bin", b));
  char out[8];
  // Filled with 'x' so that the zeros found later must have been written by the read.
  std::memset(out, 'x', sizeof out);
  SeekMemoryFile(b, kSecondSlotOffset + 2);
  ReadMemoryFile(b, out, 6);
  EXPECT_EQ(std::string(out, 6), std::string("78\0\0\0\0", 6));
  // The position advances by the 6 bytes asked for, not the 2 that existed: 2 + 6 = 8.
  EXPECT_EQ(b.position, kSecondSlotOffset + 8);
  // Offsets below the file's slot or far beyond it read zeros too.
  for (int32_t at : {-100, 0, 3, kSecondSlotOffset - 1, kMemoryFileBufferSize + 5, INT32_MAX - 2}) {
    // Offsets 0 and 3 belong to a.bin, which is open in the first slot; reading through b must not
    // reveal its bytes.
    std::memset(out, 'x', sizeof out);
    SeekMemoryFile(b, at);
    ReadMemoryFile(b, out, 4);
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0')) << at;
  }
  // The last round read 4 bytes from INT32_MAX - 2, which would overflow by 2, so the position
  // stops at the maximum.
  EXPECT_EQ(b.position, INT32_MAX);  // no wrap-around
  CloseMemoryFile(b);
  CloseMemoryFile(a);
  // A closed file reads nothing of whatever takes its slot next.
  std::memset(out, 'x', sizeof out);
  SeekMemoryFile(a, 0);
  ReadMemoryFile(a, out, 4);
  EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
}

TEST_F(MemoryFileTest, LinesEndAtCarriageReturnsAndComeInPiecesOf255) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    int32_t finalOverrun;          // position - end once exhausted
    std::vector<int32_t> numbers;  // the line number where each read starts
  };
  const Case cases[] = {
      {"", {}, 0, {}},
      {"AB\r\nC", {"AB", "C"}, 0, {1, 2}},
      {"AB\r", {"AB"}, 1, {1}},
      {"A\nB\r\n", {"A\nB"}, 0, {1}},
      {"\r\n\r\nX", {"", "", "X"}, 0, {1, 2, 3}},
      {"A\r\rB\r\r\n", {"A", "B", "\n"}, 0, {1, 2, 3}},  // the byte after a CR is never looked at
      {std::string(300, 'q'), {std::string(255, 'q'), std::string(45, 'q')}, 0, {1, 1}},
      {std::string(255, 'r') + "\r\nS", {std::string(255, 'r'), "", "S"}, 0, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    dir.Write("lines.txt", c.bytes);
    MemoryFile file;
    ASSERT_TRUE(OpenMemoryFile("LINES.TXT", file));
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    // The position has to decide when to stop, because an empty string is also what a blank line
    // gives.
    while (file.position < file.end) {
      numbers.push_back(MemoryFileLineNumber(file, file.position));
      lines.push_back(ReadMemoryFileLine(file));
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(numbers, c.numbers) << c.bytes;
    EXPECT_EQ(file.position - file.end, c.finalOverrun) << c.bytes;
    const int32_t at = file.position;
    // At or past the end a read returns an empty line and does not move the position, overrun
    // included.
    EXPECT_EQ(ReadMemoryFileLine(file), "");
    EXPECT_EQ(file.position, at);
    CloseMemoryFile(file);
  }
}

TEST_F(MemoryFileTest, SecondSlotLinesAndBytesUseBufferOffsets) {
  dir.Write("one.txt", "first");
  dir.Write("two.txt", "L1\r\nL2");
  MemoryFile one, two;
  ASSERT_TRUE(OpenMemoryFile("one.txt", one));
  ASSERT_TRUE(OpenMemoryFile("two.txt", two));
  EXPECT_EQ(ReadMemoryFileLine(two), "L1");
  EXPECT_EQ(two.position, kSecondSlotOffset + 4);
  EXPECT_EQ(MemoryFileLineNumber(two, two.position), 2);
  std::span<const uint8_t> rest = MemoryFileBytes(two);
  EXPECT_EQ(std::string(rest.begin(), rest.end()), "L2");
  CloseMemoryFile(two);
  CloseMemoryFile(one);
}

}  // namespace
}  // namespace glozmu
