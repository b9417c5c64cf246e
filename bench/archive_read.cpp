// Archive member reading: a whole 16 MiB deflated member through the engine against zlib's own raw
// inflate of the same compressed bytes in the same run (the loader reads every asset this way), and
// 1,000 random 4 KiB reads from that member with restart points every 256 KiB against none.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/archive.h"
#include "storage/archive_writer.h"
#include "storage/data_directory.h"
#include "support/bench_report.h"

namespace glozmu {
namespace {

// 16 << 20 is 16,777,216 bytes. It sizes the content and the output buffers alike and is the byte
// count behind the throughput figures, so a change here carries through all of them.
constexpr int32_t kMemberSize = 16 << 20;
constexpr int kRandomReads = 1000;
constexpr int32_t kReadSize = 4096;

// Text-like content that deflates to about a third, as scripts and meshes do.
std::vector<uint8_t> MemberContent() {
  // The seed is fixed, so every run packs the same bytes and its figures can be set beside an
  // earlier run's.
  std::mt19937 random(11);
  std::vector<std::string> words;
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    // random() % 9 gives 0 to 8, so words are 2 to 10 letters long.
    for (int n = 2 + int(random() % 9); n > 0; --n) word += char('a' + random() % 26);
    words.push_back(word);
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(kMemberSize);
  // The last word and its separator may run up to 10 bytes past the end; the resize below cuts the
  // content to exactly kMemberSize.
  while (bytes.size() < size_t(kMemberSize)) {
    const std::string& word = words[random() % words.size()];
    bytes.insert(bytes.end(), word.begin(), word.end());
    bytes.push_back(random() % 7 ? ' ' : '\n');
  }
  bytes.resize(kMemberSize);
  return bytes;
}

// The paths of both archives and the member's raw deflate bytes, which the zlib reference inflates
// straight from memory.
struct Fixture {
  std::filesystem::path indexed, plain;
  std::vector<uint8_t> compressed;
};

// Two archives of the same member, written once per run: with seek points every 256 KiB and without.
const Fixture& Archives() {
  // Built on the first call and shared afterwards. The benchmarks call Archives() before their
  // timed loops, so packing and writing stay out of the measurements.
  static const Fixture fixture = [] {
    Fixture f;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glozmu-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<PackMember> members = {{"DATA/BIG.BIN", MemberContent()}};
    f.indexed = dir / "indexed.dat";
    f.plain = dir / "plain.dat";
    // The second spacing, 1 << 40 bytes, is far beyond the 16 MiB member, so no restart point
    // falls inside it; the first, 262,144 bytes, divides the member into 64 stretches.
    for (auto [path, spacing] :
         {std::pair{f.indexed, int64_t(256) << 10}, std::pair{f.plain, int64_t(1) << 40}}) {
      const std::vector<uint8_t> bytes = PackArchive(members, PackOptions{false, spacing});
      // The stream is a temporary that closes at the end of this statement, so the bytes are
      // written out before OpenArchive reads the file below.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ResetArchive();
    Archive* archive = OpenArchive(f.plain.string());
    // The archive holds a single member, hence entry 0. Its offset and size locate the compressed
    // bytes, which are copied out before the archive is reset.
    const ArchiveEntry& entry = archive->entries.at(0);
    f.compressed.resize(entry.compressedSize);
    pread(archive->file, f.compressed.data(), f.compressed.size(), entry.dataOffset);
    ResetArchive();
    return f;
  }();
  return fixture;
}

void OpenOnly(const std::filesystem::path& path) {
  // A global setting, left off for the rest of the run.
  gDataDirectory.looseFilesEnabled = false;
  ResetArchive();
  OpenArchive(path.string());
}

void BM_EngineWholeMember(benchmark::State& state) {
  OpenOnly(Archives().plain);
  std::vector<uint8_t> out(kMemberSize);
  for (auto _ : state) {
    ArchiveFile file;
    // Spelled unlike the packed DATA/BIG.BIN, so the lookup has to match across case and slash
    // direction.
    ArchiveAssign(file, "data\\big.bin");
    ArchiveReset(file, 1);
    ArchiveBlockRead(file, out.data(), ArchiveFileSize(file));
    ArchiveClose(file);
    benchmark::DoNotOptimize(out.data());
  }
  if (gArchive.error != 0) state.SkipWithError("engine read failed");
  // Counts inflated bytes, as the zlib reference does, so the two throughputs compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
}
BENCHMARK(BM_EngineWholeMember)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The reference: one raw inflate call over the compressed bytes already in memory.
void BM_ZlibRawInflate(benchmark::State& state) {
  const std::vector<uint8_t>& in = Archives().compressed;
  std::vector<uint8_t> out(kMemberSize);
  for (auto _ : state) {
    // Zeroed fields make zlib use its default allocator. The stream is set up anew each pass, just
    // as the engine benchmark opens its member each pass.
    z_stream z{};
    // Negative window bits mean raw deflate with no zlib header or checksum; 15 allows the full 32
    // KiB window.
    inflateInit2(&z, -15);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // The output buffer holds the whole member, so a single Z_FINISH call must reach the end of
    // the stream; any other result is a failure.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
}
BENCHMARK(BM_ZlibRawInflate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void RandomReads(benchmark::State& state, const std::filesystem::path& archive) {
  OpenOnly(archive);
  std::vector<uint8_t> out(kReadSize);
  for (auto _ : state) {
    // Seeded again on every pass, so both archives and every iteration meet the same 1,000
    // offsets.
    std::mt19937 random(5);
    ArchiveFile file;
    ArchiveAssign(file, "DATA/BIG.BIN");
    ArchiveReset(file, 1);
    for (int i = 0; i < kRandomReads; ++i) {
      // The largest offset is kMemberSize - kReadSize - 1, so a full 4 KiB read never runs past
      // the member's end.
      ArchiveSeek(file, int32_t(random() % (kMemberSize - kReadSize)));
      ArchiveBlockRead(file, out.data(), kReadSize);
    }
    ArchiveClose(file);
    benchmark::DoNotOptimize(out.data());
  }
  if (gArchive.error != 0) state.SkipWithError("engine read failed");
}
void BM_RandomReadsSeekPointsEvery256KiB(benchmark::State& state) { RandomReads(state, Archives().indexed); }
void BM_RandomReadsNoSeekPoints(benchmark::State& state) { RandomReads(state, Archives().plain); }
BENCHMARK(BM_RandomReadsSeekPointsEvery256KiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// One pass only: deflate data cannot be entered at an arbitrary point, so without restart points a
// seek may have to inflate megabytes to reach its target.
BENCHMARK(BM_RandomReadsNoSeekPoints)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  using glozmu::bench::BenchTimes;
  const int result = glozmu::bench::RunBenchmarks(argc, argv, [](const BenchTimes& t) {
    // CPU time: the build machine is shared.
    const double engine = t.Cpu("BM_EngineWholeMember"), zlib = t.Cpu("BM_ZlibRawInflate");
    const double indexed = t.Cpu("BM_RandomReadsSeekPointsEvery256KiB"),
                 plain = t.Cpu("BM_RandomReadsNoSeekPoints");
    // Speed is the inverse of time, so the ratio is zlib's time over the engine's: 20 ms for the
    // engine against 18 ms for zlib prints 0.900. The checks also keep a zero time out of the
    // division.
    if (engine > 0 && zlib > 0)
      std::printf("whole 16 MiB member (CPU): engine speed / zlib raw inflate speed = %.3f\n", zlib / engine);
    if (indexed > 0 && plain > 0)
      std::printf(
          "1,000 random 4 KiB reads (CPU): %.1f ms with seek points every 256 KiB, %.1f ms without (%.0fx)\n",
          indexed, plain, plain / indexed);
  });
  std::error_code ignored;
  // Both archives share this directory, so removing it clears them together. The error_code
  // overload keeps a failed removal from throwing, and the benchmarks' result is returned either
  // way.
  std::filesystem::remove_all(glozmu::Archives().indexed.parent_path(), ignored);
  return result;
}
