// glozmu-archive: packs a directory into a production archive with a seek index, and lists,
// extracts and verifies archives through the engine's own reader.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/file_bytes.h"
#include "storage/archive.h"
#include "storage/archive_writer.h"
#include "storage/data_directory.h"

namespace {

using namespace glozmu;
using cli::Arguments;

// Returns null after reporting the failure, so callers only have to return the exit code. An
// archive that opens with an error still set is returned with a warning; Verify reads
// gArchive.error again to count that.
Archive* OpenOrComplain(const Arguments& arguments, const std::string& path) {
  // Only the archive counts, not what lies loose in the working directory.
  gDataDirectory.looseFilesEnabled = false;
  Archive* archive = OpenArchive(path);
  if (archive == nullptr) {
    cli::Fail(arguments, "cannot open " + path + ": " + DescribeArchiveError(gArchive.error));
    return nullptr;
  }
  if (gArchive.error != 0) cli::Warn(arguments, path + ": " + DescribeArchiveError(gArchive.error));
  return archive;
}

// The member's bytes through the engine, or the error code.
int32_t EngineRead(const std::string& name, int32_t from, int32_t count, std::vector<uint8_t>& bytes) {
  // A negative count means from the offset to the end of the member. The result is the engine's
  // error code, 0 for success; bytes is left untouched when the member cannot be opened, so
  // callers check the code first.
  ArchiveFile file;
  ArchiveAssign(file, name);
  ArchiveReset(file, 1);
  if (gArchive.error != 0) return gArchive.error;
  if (count < 0) count = ArchiveFileSize(file) - from;
  bytes.assign(size_t(std::max(count, 0)), 0);
  ArchiveSeek(file, from);
  if (gArchive.error == 0) ArchiveBlockRead(file, bytes.data(), count);
  // The error is a global shared by the archive calls, so it is saved before closing can change
  // it.
  const int32_t error = gArchive.error;
  ArchiveClose(file);
  return error;
}

// The member decoded independently of the engine's reader.
bool PlainDecode(const Archive& archive, const ArchiveEntry& entry, std::vector<uint8_t>& out) {
  std::vector<uint8_t> packed(entry.compressedSize);
  // pread takes its own offset and leaves the descriptor's position alone, so this does not
  // disturb the engine, which uses the same file. A short read counts as a failure.
  if (pread(archive.file, packed.data(), packed.size(), entry.dataOffset) != ssize_t(packed.size()))
    return false;
  if (entry.method == 0) {
    out = std::move(packed);
    return true;
  }
  if (entry.method != 8) return false;
  out.assign(entry.uncompressedSize, 0);
  z_stream z{};
  // Negative window bits select raw deflate with a 32 KiB window, since ZIP members carry no zlib
  // header or checksum trailer.
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = packed.data();
  z.avail_in = uInt(packed.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  // The output buffer has the full declared size, so one call must reach the end of the stream.
  // Content longer than declared does not end it, and shorter content fails the total_out
  // comparison.
  const int result = inflate(&z, Z_FINISH);
  const bool ok = result == Z_STREAM_END && z.total_out == out.size();
  inflateEnd(&z);
  return ok;
}

// The whole archive is built in memory before the output is written, and the member table is
// printed only once the write has succeeded.
int Pack(const Arguments& arguments) {
  const std::string& directory = arguments.positional[0];
  const std::string& outPath = arguments.positional[1];
  PackOptions options;
  options.store = cli::HasOption(arguments, "--store");
  // The cast comes before the multiplication because the largest accepted value, 2097152 KiB, is
  // 2147483648 bytes, one more than an int32_t holds. The option itself starts at 1, so 0 means it
  // was not given and leaves the spacing to the packer.
  options.seekSpacing = int64_t(cli::IntegerOption(arguments, "--seek-every", 0)) * 1024;
  const std::vector<PackMember> members = CollectMembers(directory);
  std::vector<PackedMember> report;
  const std::vector<uint8_t> bytes = PackArchive(members, options, &report);
  if (!WriteFileBytes(outPath, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return cli::Fail(arguments, "cannot write " + outPath);
  for (const PackedMember& m : report)
    std::printf("%-8s %10u %10u %4d  %s\n", m.deflated ? "deflated" : "stored", m.size, m.compressedSize,
                m.seekPoints, m.name.c_str());
  return cli::kExitSuccess;
}

// Prints only what the archive's entries record; no member is read or decoded. The columns match
// those of Pack.
int List(const Arguments& arguments) {
  Archive* archive = OpenOrComplain(arguments, arguments.positional[0]);
  if (archive == nullptr) return cli::kExitFailure;
  for (const ArchiveEntry& entry : archive->entries) {
    const char* method = entry.method == 0 ? "stored" : entry.method == 8 ? "deflated" : "method?";
    std::printf("%-8s %10u %10u %4zu  %s\n", method, entry.uncompressedSize, entry.compressedSize,
                entry.seekPoints.size(), entry.name.c_str());
  }
  return cli::kExitSuccess;
}

int Cat(const Arguments& arguments) {
  if (OpenOrComplain(arguments, arguments.positional[0]) == nullptr) return cli::kExitFailure;
  const std::string& name = arguments.positional[1];
  std::vector<uint8_t> bytes;
  // The member is read completely before anything is written, so a failed read leaves standard
  // output empty.
  const int32_t error = EngineRead(name, 0, -1, bytes);
  if (error != 0) return cli::Fail(arguments, name + ": " + DescribeArchiveError(error));
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return cli::kExitSuccess;
}

// Decodes each member twice, once with PlainDecode and once through the engine, and compares the
// bytes. A member that fails is reported and the rest are still checked.
int Verify(const Arguments& arguments) {
  Archive* archive = OpenOrComplain(arguments, arguments.positional[0]);
  if (archive == nullptr) return cli::kExitFailure;
  // An archive that opened with an error counts as one failure, so the exit code is a failure even
  // if every member matches.
  int failures = gArchive.error != 0 ? 1 : 0;
  for (const ArchiveEntry& entry : archive->entries) {
    std::vector<uint8_t> expected, got;
    if (!PlainDecode(*archive, entry, expected)) {
      std::printf("FAIL %s: does not decode\n", entry.name.c_str());
      ++failures;
      continue;
    }
    int32_t error = EngineRead(entry.name, 0, -1, got);
    bool ok = error == 0 && got == expected;
    // From every seek point: just past its base, and mid-way to the next one.
    for (const SeekPoint& seek : entry.seekPoints) {
      // windowBase is an offset in the unpacked content. With a base of 65536 the reads start at
      // 65537 and 77881; in a member of 70000 bytes the first is cut to 4463 bytes and the second
      // is skipped.
      for (int64_t from : {int64_t(seek.windowBase) + 1, int64_t(seek.windowBase) + 12345}) {
        if (from >= int64_t(expected.size())) continue;
        const int32_t count = int32_t(std::min<int64_t>(70000, int64_t(expected.size()) - from));
        error = EngineRead(entry.name, int32_t(from), count, got);
        // The error is tested before got is compared, because a failed open leaves the previous
        // read's bytes there. The count was limited to what remains after from, so the comparison
        // stays inside expected.
        ok = ok && error == 0 && std::equal(got.begin(), got.end(), expected.begin() + from);
      }
    }
    std::printf("%s %s (%zu seek points)\n", ok ? "ok  " : "FAIL", entry.name.c_str(),
                entry.seekPoints.size());
    // Counted once per member, however many of its reads differ.
    if (!ok) ++failures;
  }
  return failures == 0 ? cli::kExitSuccess : cli::kExitFailure;
}

// The handlers index arguments.positional without checking its size, so the two argument counts in
// each entry have to cover the highest index used: Pack and Cat read positional[1] and need 2,
// List and Verify need 1. A change to a handler's arguments or options belongs here too, in the
// limits as well as in both usage texts.
const cli::ProgramSpec kTool{
    "glozmu-archive",
    "usage: glozmu-archive COMMAND ...\n"
    "  pack [--store] [--seek-every KIB] DIR OUT.dat\n"
    "                       pack every file below DIR (names relative to DIR)\n"
    "  list ARCHIVE         members with method, sizes and seek points\n"
    "  cat ARCHIVE NAME     write a member to standard output (NAME as the data names it)\n"
    "  verify ARCHIVE       read every member whole and from every seek point, compare with inflate\n"
    "Each command takes --help; --version shows the version.\n",
    {
        {"pack",
         "usage: glozmu-archive pack [--store] [--seek-every KIB] DIR OUT.dat\n"
         "Writes a ZIP of every file below DIR. Members are deflated unless --store is given or\n"
         "deflate does not make them smaller. Large deflated members get restart points every KIB\n"
         "kibibytes of content (default: as dense as the 1,478-byte archive comment allows, at\n"
         "least 64 KiB apart), recorded in the \"OMZ\" index of the archive comment.\n",
         2,
         2,
         {cli::Flag("--store"), cli::Integer("--seek-every", 1, 1 << 21)},
         Pack},
        {"list",
         "usage: glozmu-archive list ARCHIVE\n"
         "Prints one line per member: method (stored/deflated), size, compressed size, seek points, "
         "name.\n",
         1,
         1,
         {},
         List},
        {"cat",
         "usage: glozmu-archive cat ARCHIVE NAME\n"
         "Writes the member NAME to standard output, read through the engine's archive reader.\n"
         "NAME is matched as the engine matches it: `/` and `\\` alike, letters in any case.\n",
         2,
         2,
         {},
         Cat},
        {"verify",
         "usage: glozmu-archive verify ARCHIVE\n"
         "Reads every member whole and from every seek point through the engine and compares the\n"
         "bytes with a plain decode of the member. Exits 1 when any member differs or fails.\n",
         1,
         1,
         {},
         Verify},
    }};

}  // namespace

int main(int argc, char** argv) { return cli::RunProgram(kTool, argc, argv); }
