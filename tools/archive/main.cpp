// glozmu-archive: packs a directory into a production archive with a seek index, and lists,
// extracts and verifies archives through the engine's own reader.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "storage/archive.h"
#include "storage/archive_writer.h"
#include "storage/data_directory.h"

namespace {

using namespace glozmu;

constexpr const char* kUsage =
    "usage: glozmu-archive COMMAND ...\n"
    "  pack DIR OUT.dat [--store] [--seek-every KIB]\n"
    "                       pack every file below DIR (names relative to DIR)\n"
    "  list ARCHIVE         members with method, sizes and seek points\n"
    "  cat ARCHIVE NAME     write a member to standard output (NAME as the data names it)\n"
    "  verify ARCHIVE       read every member whole and from every seek point, compare with inflate\n"
    "Each command takes --help.\n";

const char* CommandHelp(const std::string& command) {
  if (command == "pack")
    return "usage: glozmu-archive pack DIR OUT.dat [--store] [--seek-every KIB]\n"
           "Writes a ZIP of every file below DIR. Members are deflated unless --store is given or\n"
           "deflate does not make them smaller. Large deflated members get restart points every KIB\n"
           "kibibytes of content (default: as dense as the 1,478-byte archive comment allows, at\n"
           "least 64 KiB apart), recorded in the \"OMZ\" index of the archive comment.\n";
  if (command == "list")
    return "usage: glozmu-archive list ARCHIVE\n"
           "Prints one line per member: method (stored/deflated), size, compressed size, seek points, "
           "name.\n";
  if (command == "cat")
    return "usage: glozmu-archive cat ARCHIVE NAME\n"
           "Writes the member NAME to standard output, read through the engine's archive reader.\n"
           "NAME is matched as the engine matches it: `/` and `\\` alike, letters in any case.\n";
  if (command == "verify")
    return "usage: glozmu-archive verify ARCHIVE\n"
           "Reads every member whole and from every seek point through the engine and compares the\n"
           "bytes with a plain decode of the member. Exits 1 on the first difference or error.\n";
  return nullptr;
}

Archive* OpenOrComplain(const std::string& path) {
  // Only the archive counts, not what lies loose in the working directory.
  gDataDirectory.looseFilesEnabled = false;
  Archive* archive = OpenArchive(path);
  if (archive == nullptr) {
    std::fprintf(stderr, "glozmu-archive: cannot open %s (error %d)\n", path.c_str(), gArchive.error);
    return nullptr;
  }
  if (gArchive.error != 0)
    std::fprintf(stderr, "glozmu-archive: %s: archive error %d while reading its headers\n", path.c_str(),
                 gArchive.error);
  return archive;
}

// The member's bytes through the engine, or the error code.
int32_t EngineRead(const std::string& name, int32_t from, int32_t count, std::vector<uint8_t>& bytes) {
  ArchiveFile file;
  ArchiveAssign(file, name);
  ArchiveReset(file, 1);
  if (gArchive.error != 0) return gArchive.error;
  if (count < 0) count = ArchiveFileSize(file) - from;
  bytes.assign(size_t(std::max(count, 0)), 0);
  ArchiveSeek(file, from);
  if (gArchive.error == 0) ArchiveBlockRead(file, bytes.data(), count);
  const int32_t error = gArchive.error;
  ArchiveClose(file);
  return error;
}

// The member decoded independently of the engine's reader.
bool PlainDecode(const Archive& archive, const ArchiveEntry& entry, std::vector<uint8_t>& out) {
  std::vector<uint8_t> packed(entry.compressedSize);
  if (pread(archive.file, packed.data(), packed.size(), entry.dataOffset) != ssize_t(packed.size()))
    return false;
  if (entry.method == 0) {
    out = std::move(packed);
    return true;
  }
  if (entry.method != 8) return false;
  out.assign(entry.uncompressedSize, 0);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = packed.data();
  z.avail_in = uInt(packed.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = inflate(&z, Z_FINISH);
  const bool ok = result == Z_STREAM_END && z.total_out == out.size();
  inflateEnd(&z);
  return ok;
}

int Pack(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  PackOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--store") {
      options.store = true;
    } else if (args[i] == "--seek-every" && i + 1 < args.size()) {
      options.seekSpacing = std::atoll(args[++i].c_str()) * 1024;
      if (options.seekSpacing <= 0) {
        std::fprintf(stderr, "glozmu-archive: --seek-every needs a positive number of KiB\n");
        return 2;
      }
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs(CommandHelp("pack"), stderr);
    return 2;
  }
  try {
    const std::vector<PackMember> members = CollectMembers(positional[0]);
    std::vector<PackedMember> report;
    const std::vector<uint8_t> bytes = PackArchive(members, options, &report);
    std::ofstream out(positional[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + positional[1]);
    for (const PackedMember& m : report)
      std::printf("%-8s %10u %10u %4d  %s\n", m.deflated ? "deflated" : "stored", m.size, m.compressedSize,
                  m.seekPoints, m.name.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glozmu-archive: %s\n", error.what());
    return 1;
  }
  return 0;
}

int List(const std::string& path) {
  Archive* archive = OpenOrComplain(path);
  if (archive == nullptr) return 1;
  for (const ArchiveEntry& entry : archive->entries) {
    const char* method = entry.method == 0 ? "stored" : entry.method == 8 ? "deflated" : "method?";
    std::printf("%-8s %10u %10u %4zu  %s\n", method, entry.uncompressedSize, entry.compressedSize,
                entry.seekPoints.size(), entry.name.c_str());
  }
  return 0;
}

int Cat(const std::string& path, const std::string& name) {
  if (OpenOrComplain(path) == nullptr) return 1;
  std::vector<uint8_t> bytes;
  const int32_t error = EngineRead(name, 0, -1, bytes);
  if (error != 0) {
    std::fprintf(stderr, "glozmu-archive: %s: archive error %d\n", name.c_str(), error);
    return 1;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return 0;
}

int Verify(const std::string& path) {
  Archive* archive = OpenOrComplain(path);
  if (archive == nullptr) return 1;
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
      for (int64_t from : {int64_t(seek.windowBase) + 1, int64_t(seek.windowBase) + 12345}) {
        if (from >= int64_t(expected.size())) continue;
        const int32_t count = int32_t(std::min<int64_t>(70000, int64_t(expected.size()) - from));
        error = EngineRead(entry.name, int32_t(from), count, got);
        ok = ok && error == 0 && std::equal(got.begin(), got.end(), expected.begin() + from);
      }
    }
    std::printf("%s %s (%zu seek points)\n", ok ? "ok  " : "FAIL", entry.name.c_str(),
                entry.seekPoints.size());
    if (!ok) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  const char* help = CommandHelp(command);
  if (help == nullptr) {
    std::fprintf(stderr, "glozmu-archive: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
  }
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(help, stdout);
      return 0;
    }
  }
  if (command == "pack") return Pack(args);
  const size_t wanted = command == "cat" ? 2 : 1;
  if (args.size() != wanted) {
    std::fputs(help, stderr);
    return 2;
  }
  if (command == "list") return List(args[0]);
  if (command == "cat") return Cat(args[0], args[1]);
  return Verify(args[0]);
}
