/*
 * Exercises the archive reader end to end: ZIP bytes are made by python3, by the zip tool or by
 * hand, opened from disk or memory, and read back through archive handles or memory files. The
 * handmade path runs from RawMember through BuildZip to the fixture's Open, while RawDeflate,
 * SeekRecord and BlockBoundaries supply compressed data and resume points. The archive, the memory
 * files and the data directory are global state, so the fixture resets them before each test, and
 * loops that open several archives reset again themselves. Errors are read from gArchive.error,
 * which later calls overwrite, so it has to be checked right after the call of interest.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "storage/archive.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

using glozmu::testing::ReadFileBytes;
using glozmu::testing::RunCommand;
using glozmu::testing::TempDir;

// Text-like bytes that deflate well but not trivially.
std::string SampleText(size_t size, uint32_t seed) {
  // Nine entries, matching the % 9 below; the two numbers must change together.
  static const char* words[] = {"scene",  "camera",      "light", "fog", "0.5",
                                "sprite", "[MATERIALS]", "\r\n",  "="};
  std::string text;
  while (text.size() < size) {
    // The multiplication wraps in 32 bits, so the same size and seed give the same text on each
    // run. Tests rely on this to compare decoded bytes with the source.
    seed = seed * 22695477u + 1;
    text += words[(seed >> 16) % 9];
    text += char('a' + (seed >> 8) % 26);
  }
  // The loop can overshoot by part of a word, so the text is cut to the exact size.
  text.resize(size);
  return text;
}

// Writes the low byte first, as ZIP fields need. Bits above 16 are dropped silently.
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04, which start with "PK".
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream with a 32 KiB window and no zlib header or
  // checksum, which is the form a ZIP member with method 8 holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, the single Z_FINISH call below can finish the stream without a
  // loop.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  // total_out is the true packed length; the rest of the bound-sized buffer is dropped.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Hand-made ZIP bytes for the cases the usual tools never write.
struct RawMember {
  // Tests fill this struct by position, so the field order matters.
  std::string name;
  uint16_t method = 0;
  std::string payload;
  // The unpacked size the header claims. It is independent of payload, so a test can promise more
  // than the data yields.
  uint32_t size = 0;
  // Both the length field and the number of filler bytes written after the name.
  uint16_t extraLength = 0;
  uint16_t nameLength = 0xFFFF;  // 0xFFFF: the name's own length
};

// Writes a 30-byte local header per member, then one 46-byte central directory record and a
// 22-byte end record that are zero apart from their signatures and the comment length. Since those
// records list nothing, the members can only be found by walking the local headers from the start.
std::string BuildZip(const std::vector<RawMember>& members, const std::string& comment) {
  std::string out;
  for (const RawMember& m : members) {
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, m.method);
    Put32(out, 0);
    Put32(out, 0);  // CRC is not looked at
    Put32(out, uint32_t(m.payload.size()));
    Put32(out, m.size);
    // An override changes just the length field; the name itself is still written whole, so the
    // two can disagree.
    Put16(out, m.nameLength == 0xFFFF ? uint32_t(m.name.size()) : m.nameLength);
    Put16(out, m.extraLength);
    out += m.name;
    out += std::string(m.extraLength, 'e');
    out += m.payload;
  }
  Put32(out, 0x02014B50);
  out += std::string(42, '\0');
  Put32(out, 0x06054B50);
  out += std::string(16, '\0');
  Put16(out, uint32_t(comment.size()));
  return out + comment;
}

// Packs one resume point of the comment index: a 16-byte little-endian header, then the window
// bytes, whose count is the header's last field.
std::string SeekRecord(int32_t compressedOffset, int32_t windowBase, int32_t bitState = 0,
                       uint16_t windowPosition = 0, const std::string& window = "") {
  std::string out;
  Put32(out, uint32_t(compressedOffset));
  Put32(out, uint32_t(windowBase));
  Put32(out, uint32_t(bitState));
  Put16(out, windowPosition);
  Put16(out, uint32_t(window.size()));
  return out + window;
}

struct ReadResult {
  // Has the requested length even after a failed read, but is empty when the member could not be
  // opened.
  std::string bytes;
  int32_t error;
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive a single test, so leftovers from an earlier one are dropped before the
    // new folder is set.
    ResetArchive();
    ResetMemoryFiles();
    ResetDataDirectory();
    SetDataDirectory(dir.path() / "loose");
    std::filesystem::create_directories(dir.path() / "loose");
  }
  Archive* Open(const std::string& bytes) {
    // The counter gives each archive its own file name. It starts at 0 for each test, so the first
    // archive is archive1.dat, a name the seek point test relies on.
    const std::filesystem::path path = dir.Write("archive" + std::to_string(++count) + ".dat", bytes);
    return OpenArchive(path.string());
  }
  // Reads count bytes from offset from (whole member when count < 0) the engine's way.
  static ReadResult Read(const std::string& name, int32_t from = 0, int32_t count = -1) {
    ArchiveFile file;
    ArchiveAssign(file, name);
    ArchiveReset(file, 1);
    // The reset replaces an error left by an earlier open, so a nonzero value here belongs to this
    // file.
    if (gArchive.error != 0) return {"", gArchive.error};
    if (count < 0) count = ArchiveFileSize(file) - from;
    // Zero-filled, so bytes the reader doesn't deliver show up as zeros; the LIAR.BIN check
    // depends on it.
    std::string bytes(size_t(count), '\0');
    ArchiveSeek(file, from);
    ArchiveBlockRead(file, bytes.data(), count);
    // The error is taken before ArchiveClose, which sets it anew and would hide a failed read.
    ReadResult result{bytes, gArchive.error};
    ArchiveClose(file);
    return result;
  }
  // Writes files into a folder and zips them with python3's zipfile (deflated unless the name
  // starts with "stored").
  std::filesystem::path PythonZip(const std::vector<std::pair<std::string, std::string>>& files,
                                  const std::string& comment = "") {
    // The counter moves once here and is reused for the zip name, so folder pyN and pyN.zip belong
    // together and a caller can find the folder again from count.
    const std::filesystem::path source = dir.path() / ("py" + std::to_string(++count));
    for (const auto& [name, bytes] : files) dir.Write(source.filename().string() + "/" + name, bytes);
    const std::filesystem::path out = dir.path() / ("py" + std::to_string(count) + ".zip");
    std::string script =
        "import os,sys,zipfile\n"
        "src,out,comment=sys.argv[1],sys.argv[2],sys.argv[3]\n"
        "with zipfile.ZipFile(out,'w') as z:\n"
        "  for root,_,names in os.walk(src):\n"
        "    for n in sorted(names):\n"
        "      p=os.path.join(root,n); a=os.path.relpath(p,src)\n"
        "      z.write(p,a,zipfile.ZIP_STORED if n.startswith('stored') else zipfile.ZIP_DEFLATED)\n"
        "  z.comment=comment.encode()\n";
    dir.Write("zip.py", script);
    // The quotes keep an empty comment as an argument of its own; without them sys.argv[3] would
    // not exist.
    EXPECT_EQ(RunCommand("python3 '" + (dir.path() / "zip.py").string() + "' '" + source.string() + "' '" +
                         out.string() + "' '" + comment + "'"),
              0);
    return out;
  }
  TempDir dir;
  int count = 0;
};

// From the file or from memory alike.
TEST_F(ArchiveTest, ArchivesWrittenByPythonAndInfoZipReadByteExactly) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"scr/script_quince.ini", "[MATERIALS]\r\nLOGO = LOGO.HWL\r\n"},
      {"3DS/CITY.3DS", SampleText(300000, 1)},
      {"stored.bin", SampleText(5000, 2)},
      {"empty.txt", ""},
  };
  const std::filesystem::path pythonZip = PythonZip(files);
  // The folder PythonZip has just filled, so all three archives hold the same files.
  const std::filesystem::path tree = dir.path() / ("py" + std::to_string(count));
  const std::string infoZip = (dir.path() / "info.zip").string();
  const std::string infoZipStored = (dir.path() / "info0.zip").string();
  // Changing into the folder makes the member names relative to it. Unlike the python script, zip
  // -r also adds entries for the folders, and -0 stores the data without compressing it.
  ASSERT_EQ(RunCommand("cd '" + tree.string() + "' && zip -q -r '" + infoZip + "' . && zip -q -0 -r '" +
                       infoZipStored + "' ."),
            0);
  for (const std::string& zip : {pythonZip.string(), infoZip, infoZipStored}) {
    for (const bool inMemory : {false, true}) {
      ResetArchive();
      // Declared outside the choice below so that the bytes stay alive through all the reads of
      // this pass.
      const std::string zipBytes = ReadFileBytes(zip);
      Archive* archive =
          inMemory
              ? OpenArchiveBytes({reinterpret_cast<const uint8_t*>(zipBytes.data()), zipBytes.size()}, zip)
              : OpenArchive(zip);
      ASSERT_NE(archive, nullptr) << zip;
      EXPECT_EQ(gArchive.error, 0) << zip;
      InitMemoryFiles();
      for (const auto& [name, bytes] : files) {
        // Requests use the data's own spelling; members are stored the other way round.
        std::string request = name;
        // Swaps case and slashes, so 3DS/CITY.3DS is requested as 3ds\city.3ds. Lookup has to
        // ignore both differences.
        for (char& c : request)
          c = c == '/' ? '\\' : char(std::islower(c) ? std::toupper(c) : std::tolower(c));
        MemoryFile file;
        ASSERT_TRUE(OpenMemoryFile(request, file));
        const std::span<const uint8_t> got = MemoryFileBytes(file);
        EXPECT_EQ(std::string(got.begin(), got.end()), bytes) << zip << " " << request << " " << inMemory;
        CloseMemoryFile(file);
      }
      ResetMemoryFiles();
    }
  }
}

// A loose file hides a member of the same name, whatever the case or slashes, until
// looseFilesEnabled is turned off.
TEST_F(ArchiveTest, LooseFilesComeBeforeMembers) {
  ASSERT_NE(OpenArchive(PythonZip({{"scr/script.sqp", "member"}, {"other.bin", "archived"}}).string()),
            nullptr);
  dir.Write("loose/Scr/Script.SQP", "loose");
  EXPECT_EQ(Read("scr\\script.sqp").bytes, "loose");
  EXPECT_EQ(Read("OTHER.BIN").bytes, "archived");
  gDataDirectory.looseFilesEnabled = false;
  EXPECT_EQ(Read("scr\\script.sqp").bytes, "member");
  gDataDirectory.looseFilesEnabled = true;

  // A loose handle reset twice, handed over by moving, read in records of 2 bytes, then closed.
  ArchiveFile file;
  ArchiveAssign(file, "SCR\\SCRIPT.SQP");
  ArchiveReset(file, 2);
  // Resetting a handle that is already open must leave it open for input.
  ArchiveReset(file, 2);
  EXPECT_EQ(file.mode, kFileModeInput);
  ArchiveFile moved = std::move(file);
  // "loose" has 5 bytes, and 5 / 2 gives 2 whole records; the odd byte isn't counted.
  EXPECT_EQ(ArchiveFileSize(moved), 2);
  char out[4] = {};
  // Seeks count records too: record 1 starts at byte 2, so the next read yields "os" and leaves
  // the position at byte 4.
  ArchiveSeek(moved, 1);
  ArchiveBlockRead(moved, out, 1);
  EXPECT_EQ(gArchive.error, 0);
  EXPECT_EQ(std::string(out, 2), "os");
  ArchiveBlockRead(moved, out, 2);
  EXPECT_EQ(gArchive.error, kIoReadError);  // only one byte left
  ArchiveClose(moved);
  EXPECT_EQ(gArchive.error, 0);
  // The two dead handles report differently: a closed loose file gives kIoFileNotOpen, a handle
  // that was moved from gives kArchiveNotOpen.
  ArchiveBlockRead(moved, out, 1);
  EXPECT_EQ(gArchive.error, kIoFileNotOpen);
  ArchiveBlockRead(file, out, 1);
  EXPECT_EQ(gArchive.error, kArchiveNotOpen);
}

TEST_F(ArchiveTest, EdgeCasesGiveTheirErrorCodes) {
  const std::string packed = RawDeflate("hello, hello, hello");
  // The payloads are chosen bit by bit. 0xff starts a deflate block of the reserved type 3, which
  // is invalid. In SHORT.BIN, 01 marks a final stored block and ff ff 00 00 is a valid length pair
  // promising 65535 bytes. Its explicit length of 8 keeps the zero bytes in the string.
  Archive* archive = Open(BuildZip({{"FOUR.BIN", 0, "abcd", 4},
                                    {"ODD.BIN", 12, "xxxx", 4},
                                    {"BROKEN.BIN", 8, "\xff\xff\xff\xff", 100},
                                    {"LIAR.BIN", 8, packed, 1000},
                                    // a stored block longer than the rest of the file
                                    {"SHORT.BIN", 8, std::string("\x01\xff\xff\0\0abc", 8), 1000}},
                                   ""));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->entryCount, 5);

  ArchiveFile file;
  ArchiveAssign(file, "four.bin");
  ArchiveReset(file, 1);
  EXPECT_EQ(gArchive.error, 0);
  EXPECT_EQ(file.mode, kFileModeMember);
  EXPECT_EQ(ArchiveFileSize(file), 4);
  char out[10] = {};
  // Asking for 10 bytes of a 4-byte member delivers the 4 there are and stops at the end.
  ArchiveBlockRead(file, out, 10);
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_EQ(file.member->position, 4);
  // The marker shows that a read at the end leaves the caller's buffer untouched.
  std::memset(out, 'x', sizeof out);
  ArchiveBlockRead(file, out, 10);
  EXPECT_EQ(out[0], 'x');
  // The end itself is a valid position; one past it is refused and the position stays at 4.
  ArchiveSeek(file, 4);
  EXPECT_EQ(gArchive.error, 0);
  ArchiveSeek(file, 5);
  EXPECT_EQ(gArchive.error, kArchiveSeekBeyondEnd);
  EXPECT_EQ(file.member->position, 4);
  ArchiveClose(file);
  EXPECT_EQ(gArchive.error, 0);
  EXPECT_EQ(file.osHandle, 0);
  ArchiveBlockRead(file, out, 1);
  EXPECT_EQ(gArchive.error, kArchiveNotOpen);
  // Closing twice is reported as an error rather than ignored.
  ArchiveClose(file);
  EXPECT_EQ(gArchive.error, kArchiveNotOpen);

  ArchiveFile never;
  ArchiveAssign(never, "nothing.bin");
  ArchiveReset(never, 1);
  EXPECT_EQ(gArchive.error, kArchiveFileNotFound);
  // After a failed reset the handle still answers: its size is 0 and a seek reports that nothing
  // is open.
  EXPECT_EQ(ArchiveFileSize(never), 0);
  ArchiveSeek(never, 0);
  EXPECT_EQ(gArchive.error, kIoFileNotOpen);

  EXPECT_EQ(Read("ODD.BIN").error, kArchiveUnsupportedMethod);
  EXPECT_EQ(Read("BROKEN.BIN").error, kArchiveInvalidData);
  EXPECT_EQ(Read("SHORT.BIN").error, kArchiveInputExhausted);
  // A member that ends before its promised size: the last block ends decoding.
  const ReadResult liar = Read("LIAR.BIN");
  EXPECT_EQ(liar.error, 0);
  EXPECT_EQ(liar.bytes.substr(0, 19), "hello, hello, hello");
  // The 981 bytes after the real 19 must equal the zeros Read put in its buffer.
  EXPECT_EQ(liar.bytes.substr(19), std::string(1000 - 19, '\0'));
}

TEST_F(ArchiveTest, DamagedHeadersKeepTheMembersBeforeThem) {
  struct Case {
    RawMember bad;
    int32_t error;
  };
  // Each bad header follows a good member. The last claims a 200-byte name, but from the name on
  // only 7 + 1 + 68 = 76 bytes remain in the file.
  const Case cases[] = {
      {{std::string(300, 'N'), 0, "x", 1}, kArchiveNameTooLong},
      {{"EXTRA.BIN", 0, "x", 1, 300}, kArchiveExtraTooLong},
      {{"CUT.BIN", 0, "x", 1, 0, 200}, kIoReadError},  // name runs past the file
  };
  for (const Case& c : cases) {
    ResetArchive();
    Archive* archive = Open(BuildZip({{"GOOD.BIN", 0, "good", 4}, c.bad}, ""));
    ASSERT_NE(archive, nullptr);
    // Opening reports the damage yet still returns an archive whose earlier member can be read.
    EXPECT_EQ(gArchive.error, c.error);
    EXPECT_EQ(archive->entryCount, 1);
    EXPECT_EQ(Read("good.bin").bytes, "good");
  }
  ResetArchive();
  std::string unknown = BuildZip({{"GOOD.BIN", 0, "good", 4}}, "");
  // Header 30, name 8 and data 4 put the junk at offset 42, exactly where the next signature is
  // expected.
  unknown.insert(30 + 8 + 4, "JUNK");
  ASSERT_NE(Open(unknown), nullptr);
  EXPECT_EQ(gArchive.error, kArchiveBadSignature);
  EXPECT_EQ(Read("good.bin").bytes, "good");

  EXPECT_EQ(OpenArchive((dir.path() / "missing.dat").string()), nullptr);
  EXPECT_EQ(gArchive.error, kArchiveFileNotFound);
  // A folder can't be opened as an archive either.
  EXPECT_EQ(OpenArchive(dir.path().string()), nullptr);
}

TEST_F(ArchiveTest, CommentIndexRules) {
  const std::string text = SampleText(100000, 3);
  const std::string packed = RawDeflate(text);
  const std::vector<RawMember> members = {{"data/Big.bin", 8, packed, uint32_t(text.size())}};
  // The index is the tag OMZ, then per member a name ending in a zero byte, its records, and 0xff
  // to close the list. The name matches data/Big.bin despite case and slash, and NOBODY, which
  // names no member, is skipped without an error.
  const std::string twoPoints = "OMZ" + std::string("DATA\\BIG.BIN") + '\0' + SeekRecord(7, 0) +
                                SeekRecord(7, 500) + SeekRecord(9, 600) + '\xff' + "NOBODY" + '\0' +
                                SeekRecord(1, 1) + '\xff';
  struct Case {
    std::string comment;
    int32_t error;
    std::vector<int32_t> bases;
  };
  // A comment of exactly kArchiveCommentBudget bytes is still parsed; one byte more and it is
  // ignored without an error. A wrong tag is an error, while a record cut to 10 of its 16 bytes
  // just yields no point.
  const Case cases[] = {
      {twoPoints, 0, {0, 600}},  // same compressedOffset: the first stays
      {twoPoints + std::string(kArchiveCommentBudget - twoPoints.size(), '\0'), 0, {0, 600}},
      {twoPoints + std::string(kArchiveCommentBudget + 1 - twoPoints.size(), '\0'), 0, {}},
      {"ZMO" + twoPoints.substr(3), kArchiveBadComment, {}},
      {"OMZDATA/BIG.BIN" + std::string(1, '\0') + SeekRecord(3, 0).substr(0, 10), 0, {}},  // cut record
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    ResetArchive();
    Archive* archive = Open(BuildZip(members, c.comment));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(gArchive.error, c.error) << c.comment.size();
    std::vector<int32_t> bases;
    for (const SeekPoint& point : archive->entries[0].seekPoints) bases.push_back(point.windowBase);
    EXPECT_EQ(bases, c.bases) << c.comment.size();
    // Without points the member is decoded from its start and must come out whole. The other cases
    // hold invented offsets that match no real place in the stream, so nothing is read through
    // them.
    if (c.bases.empty()) {
      EXPECT_EQ(Read("DATA\\BIG.BIN").bytes, text);
    }
  }
}

struct Boundary {
  // Counts whole input bytes, including the last one even if some of its bits are still unused.
  int64_t compressedOffset;
  int64_t produced;
  // How many bits of that last byte belong to the next block, 0 to 7; bitValue holds them shifted
  // down.
  int bits;
  uint32_t bitValue;
};

// The deflate block boundaries of a raw stream, found by inflating block by block.
std::vector<Boundary> BlockBoundaries(const std::string& packed) {
  std::vector<Boundary> found;
  z_stream z{};
  inflateInit2(&z, -15);
  // 16 MiB takes the whole output in one go, as the loop never renews the buffer.
  std::string out(1 << 24, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  for (;;) {
    // Z_BLOCK makes inflate return at block boundaries. The end of the stream gives Z_STREAM_END,
    // which leaves the loop like an error does.
    const int result = inflate(&z, Z_BLOCK);
    if (result != Z_OK) break;
    // 128 marks a stop at a block boundary and 64 the last block, after which there is nothing to
    // resume. Requiring output leaves out the stop before the first block.
    if ((z.data_type & 128) && !(z.data_type & 64) && z.total_out > 0) {
      const int bits = z.data_type & 7;
      const uint8_t last = uint8_t(packed[z.total_in - 1]);
      // Deflate uses up a byte from its low bits, so the unused ones are on top: with 3 left in
      // 0xB6, the shift by 5 gives 5.
      found.push_back({int64_t(z.total_in), int64_t(z.total_out), bits, uint32_t(last >> (8 - bits))});
    }
  }
  inflateEnd(&z);
  return found;
}

TEST_F(ArchiveTest, SeekPointsWithPendingBitsAndWindowResumeExactly) {
  const std::string text = SampleText(400000, 4);
  Archive* archive = Open(BuildZip({{"BIG.BIN", 8, RawDeflate(text), uint32_t(text.size())}}, ""));
  ASSERT_NE(archive, nullptr);
  // Packing the same text again yields the same bytes as in the archive, so the offsets found here
  // fit the member.
  const std::string packed = RawDeflate(text);
  const std::vector<Boundary> boundaries = BlockBoundaries(packed);
  ASSERT_GE(boundaries.size(), 3u);
  std::vector<SeekPoint>& points = archive->entries[0].seekPoints;
  for (const Boundary& b : boundaries) {
    // Window offset 0 stands for a multiple of 32 KiB; what was written before it wrapped sits
    // after the write position.
    SeekPoint point;
    point.compressedOffset = int32_t(b.compressedOffset);
    // For 100000 bytes produced, the base is 98304 and the window position 1696.
    point.windowBase = int32_t(b.produced - b.produced % kArchiveWindowSize);
    point.windowPosition = uint16_t(b.produced % kArchiveWindowSize);
    // The bit count sits above the low 16 bits: 3 pending bits of value 5 become 0x00030005.
    point.bitState = int32_t(b.bitValue | uint32_t(b.bits) << 16);
    const int64_t wp = point.windowPosition;
    std::string runs;
    // Window data is a list of runs, each a 16-bit window offset, a 16-bit length and the bytes.
    // This one holds the output since the last wrap.
    Put16(runs, 0);
    Put16(runs, uint32_t(wp));
    runs += text.substr(size_t(point.windowBase), size_t(wp));
    // Back references can reach 32 KiB, so the older part of the window is needed too. With
    // position 1696 it is 31072 bytes of text from 67232 on. In the first window there is no older
    // output.
    if (point.windowBase >= kArchiveWindowSize) {
      Put16(runs, uint32_t(wp));
      Put16(runs, uint32_t(kArchiveWindowSize - wp));
      runs +=
          text.substr(size_t(point.windowBase - kArchiveWindowSize + wp), size_t(kArchiveWindowSize - wp));
    }
    point.windowData.assign(runs.begin(), runs.end());
    points.push_back(point);
  }
  // Damage the first bytes of the member: only reads that start from a seek point still work.
  std::string damaged = ReadFileBytes(dir.path() / "archive1.dat");
  // 0xff opens an invalid block, so decoding from the member's start has to fail.
  for (int i = 0; i < 8; ++i) damaged[size_t(archive->entries[0].dataOffset + i)] = '\xff';
  // The temporary stream closes at the end of the statement, so the damage is on disk before the
  // reads begin.
  std::ofstream(dir.path() / "archive1.dat", std::ios::binary)
      .write(damaged.data(), std::streamsize(damaged.size()));

  for (const SeekPoint& point : points) {
    const int64_t resume = int64_t(point.windowBase) + point.windowPosition;
    // Starts before resume fall in output made before the point, which its saved window holds; the
    // last start lies more than a full window further on, so decoding has to wrap.
    for (int64_t from : {int64_t(point.windowBase) + 1, resume - 3, resume, resume + 40000}) {
      // A start at or before windowBase may need an earlier point or the damaged beginning, so it
      // is left out, as are reads past the end.
      if (from <= point.windowBase || from + 5000 > int64_t(text.size())) continue;
      const ReadResult got = Read("big.bin", int32_t(from), 5000);
      EXPECT_EQ(got.error, 0) << from;
      EXPECT_TRUE(got.bytes == text.substr(size_t(from), 5000)) << "from " << from;
    }
  }
  // Shows that the open archive does see the damage, so the reads above can't have started from
  // the beginning.
  EXPECT_NE(Read("big.bin").error, 0);
}

TEST_F(ArchiveTest, UnusableSeekPointsFailWithoutReadingOutside) {
  const std::string text = SampleText(70000, 5);
  Archive* archive = Open(BuildZip({{"M.BIN", 8, RawDeflate(text), uint32_t(text.size())}}, ""));
  ASSERT_NE(archive, nullptr);
  struct Case {
    SeekPoint point;
    int32_t error;
  };
  // Each point has base 10, below the read position 20, so that it applies. The faults are 17
  // pending bits, a position outside the 32 KiB window, and offsets past the file or before it:
  // data starts at 30 + 5 = 35, and 35 - 100 is negative.
  SeekPoint tooManyBits{5, 10, 17 << 16, 0, {}};
  SeekPoint badPosition{5, 10, 0, 40000, {}};
  SeekPoint beyondFile{1 << 30, 10, 0, 0, {}};
  SeekPoint negative{-100, 10, 0, 0, {}};
  // The run claims 65535 bytes at window offset 32752, where 16 fit, and brings only 3. Offset 0
  // without pending bits is the real start of the stream, so decoding still runs without an error.
  SeekPoint wildRuns{0, 10, 0, 5, {0xF0, 0x7F, 0xFF, 0xFF, 1, 2, 3}};  // run past window and data
  const Case cases[] = {{tooManyBits, kArchiveDecoderFailed},
                        {badPosition, kArchiveDecoderFailed},
                        {beyondFile, kArchiveInputExhausted},
                        {negative, kArchiveInputExhausted},
                        {wildRuns, 0}};
  for (const Case& c : cases) {
    archive->entries[0].seekPoints = {c.point};
    const ReadResult got = Read("M.BIN", 20, 100);
    // Only the error is compared; with a made-up window the bytes themselves mean nothing.
    EXPECT_EQ(got.error, c.error);
  }
}

}  // namespace
}  // namespace glozmu
