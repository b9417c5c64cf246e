/*
 * Builds a ZIP in memory in one pass over the members. Each member is deflated, or stored when
 * that is not smaller, and appended to the output behind its local header, while its central
 * directory entry and its restart points collect in two side buffers. Those follow at the end, the
 * restart points as the archive comment. The spacing of restart points is settled before the pass,
 * from member sizes alone, so that the index fits its budget.
 */
#include "storage/archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "core/file_bytes.h"
#include "core/short_string.h"
#include "storage/archive.h"

namespace glozmu {

namespace {

// Bytes per restart record; must equal what PackArchive writes for one: three 32-bit and two
// 16-bit fields, 12 + 4.
constexpr int kSeekRecordSize = 16;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01: archives do not depend on file times

// Low byte first, as ZIP wants it; Put32 builds on this, so 0x04034B50 comes out as 50 4B 03 04.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Counts the multiples of spacing strictly inside the data, which is how many restarts Deflate
// makes: 200,000 bytes at 65,536 give 3, but 131,072 give 1, as a restart at the very end would
// lead nowhere.
int64_t RecordCount(int64_t size, int64_t spacing) { return size > spacing ? (size - 1) / spacing : 0; }

struct Restart {
  uint32_t compressedOffset;
  uint32_t uncompressedOffset;
};

// Raw deflate with a full flush every spacing bytes (0: none): after a full flush the stream is
// byte-aligned and refers to nothing before it, so a restart needs no window data and no bits.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int64_t spacing,
                             std::vector<Restart>& restarts) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate init");
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
  size_t at = 0;
  for (;;) {
    // With spacing 0 the single piece is also the last one, so no restart is recorded. Empty data
    // takes the same way and still gets a finished stream.
    const size_t piece = spacing > 0 ? std::min<size_t>(size_t(spacing), data.size() - at) : data.size() - at;
    const bool last = at + piece >= data.size();
    z.next_in = const_cast<uint8_t*>(data.data() + at);
    z.avail_in = uInt(piece);
    int result;
    do {
      // Every flush ends a block, so the output can outgrow the bound of one plain stream.
      if (out.size() - z.total_out < 4096) out.resize(out.size() * 2 + 4096);
      // Set anew on each turn because the resize may have moved the buffer; total_out is the write
      // position.
      z.next_out = out.data() + z.total_out;
      z.avail_out = uInt(out.size() - z.total_out);
      // Z_BUF_ERROR only means that this call could make no progress. A flush is complete once the
      // input is used up and output room is left over; with a full buffer the same flush has to be
      // called again.
      result = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        deflateEnd(&z);
        throw std::runtime_error("deflate failed");
      }
    } while (last ? result != Z_STREAM_END : (z.avail_in != 0 || z.avail_out == 0));
    at += piece;
    if (last) break;
    restarts.push_back({uint32_t(z.total_out), uint32_t(at)});
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// The size counted is an upper bound: members that end up stored and records dropped later only
// make the index smaller. It is 3 bytes for the mark, then per member the name, its zero, the end
// mark and the records; one 5-byte name with 2 records makes 3 + 5 + 2 + 32 = 42.
int64_t ChooseSeekSpacing(const std::vector<PackMember>& members, int64_t minimum) {
  for (int64_t spacing = std::max<int64_t>(minimum, 4096);; spacing *= 2) {
    int64_t size = 3;
    for (const PackMember& member : members) {
      const int64_t records = RecordCount(int64_t(member.data.size()), spacing);
      if (records > 0) size += int64_t(member.name.size()) + 2 + records * kSeekRecordSize;
    }
    if (size <= kArchiveCommentBudget || spacing > (int64_t(1) << 40)) return spacing;
  }
}

std::vector<uint8_t> PackArchive(const std::vector<PackMember>& members, const PackOptions& options,
                                 std::vector<PackedMember>* report) {
  if (members.size() > 0xFFFF) throw std::runtime_error("too many files for one archive");
  // A requested spacing is only where the doubling starts, so the result can be wider than asked
  // for.
  const int64_t spacing =
      options.store ? 0
                    : ChooseSeekSpacing(members, options.seekSpacing > 0 ? options.seekSpacing : 64 * 1024);
  std::vector<uint8_t> out, central, comment;
  for (const PackMember& member : members) {
    if (member.name.empty() || member.name.size() > kShortStringMax)
      throw std::runtime_error("member name must have 1 to 255 bytes: " + member.name);
    if (member.data.size() > uint64_t(std::numeric_limits<int32_t>::max()))
      throw std::runtime_error("file too large for an archive: " + member.name);
    // Taken over the uncompressed data, whichever method is used below.
    const uint32_t crc = uint32_t(crc32(0, member.data.data(), uInt(member.data.size())));
    std::vector<Restart> restarts;
    std::vector<uint8_t> packed;
    bool deflated = false;
    if (!options.store) {
      packed =
          Deflate(member.data, RecordCount(int64_t(member.data.size()), spacing) > 0 ? spacing : 0, restarts);
      deflated = packed.size() < member.data.size();
    }
    // Restart offsets point into the deflated stream and mean nothing in stored data, so they go
    // with it.
    if (!deflated) {
      packed = member.data;
      restarts.clear();
    }
    // A record that starts with the end mark would end the member's group.
    std::erase_if(restarts, [](const Restart& r) { return (r.compressedOffset & 0xFF) == 255; });
    // Offsets are written low byte first, so one like 0x12FF would begin with 255 and was dropped
    // above. A member left without restarts gets no group at all.
    if (!restarts.empty()) {
      if (comment.empty()) comment = {'O', 'M', 'Z'};
      comment.insert(comment.end(), member.name.begin(), member.name.end());
      comment.push_back(0);
      for (const Restart& r : restarts) {
        Put32(comment, r.compressedOffset);
        Put32(comment, r.uncompressedOffset);
        Put32(comment, 0);  // no bits pending
        Put16(comment, 0);  // window write position
        Put16(comment, 0);  // no window data
      }
      comment.push_back(255);
    }
    // 30 is the fixed part of a local header: the 4-byte signature and the 26 bytes from common.
    // Checking before anything is appended keeps localOffset within 32 bits.
    if (out.size() + packed.size() + 30 + member.name.size() > uint64_t(std::numeric_limits<int32_t>::max()))
      throw std::runtime_error("archive would exceed 2 GiB");
    // Must be read before the header is appended: the central entry points at the header's first
    // byte.
    const uint32_t localOffset = uint32_t(out.size());
    const uint16_t method = deflated ? 8 : 0;
    // Both headers hold these fields in the same order, so one writer keeps the two copies equal.
    auto common = [&](std::vector<uint8_t>& to) {
      Put16(to, 20);  // version needed
      Put16(to, 0);   // flags
      Put16(to, method);
      Put16(to, 0);  // time
      Put16(to, kDosDate);
      Put32(to, crc);
      Put32(to, uint32_t(packed.size()));
      Put32(to, uint32_t(member.data.size()));
      Put16(to, uint32_t(member.name.size()));
      Put16(to, 0);  // extra
    };
    Put32(out, 0x04034B50);
    common(out);
    out.insert(out.end(), member.name.begin(), member.name.end());
    out.insert(out.end(), packed.begin(), packed.end());
    Put32(central, 0x02014B50);
    Put16(central, (3 << 8) | 20);  // made on Unix
    common(central);
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The upper half holds the Unix mode: a regular file, rw-r--r--.
    Put32(central, 0100644u << 16);
    Put32(central, localOffset);
    central.insert(central.end(), member.name.begin(), member.name.end());
    if (report)
      report->push_back({member.name, deflated, uint32_t(member.data.size()), uint32_t(packed.size()),
                         int(restarts.size())});
  }
  if (comment.size() > size_t(kArchiveCommentBudget))
    throw std::runtime_error("seek index does not fit the comment");
  // Also the end of the last member's data, so it has to be taken before the directory is
  // appended.
  const uint32_t centralOffset = uint32_t(out.size());
  out.insert(out.end(), central.begin(), central.end());
  // The end record comes last, with the comment directly behind its length field;
  // ReadArchiveComment looks for it only near the end of the file.
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(members.size()));
  Put16(out, uint32_t(members.size()));
  Put32(out, uint32_t(central.size()));
  Put32(out, centralOffset);
  Put16(out, uint32_t(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());
  return out;
}

std::vector<PackMember> CollectMembers(const std::filesystem::path& directory) {
  std::vector<PackMember> members;
  for (const auto& item : std::filesystem::recursive_directory_iterator(directory)) {
    if (!item.is_regular_file()) continue;
    PackMember member;
    member.name = item.path().lexically_relative(directory).generic_string();
    ReadFileBytes(item.path(), member.data);
    members.push_back(std::move(member));
  }
  // Directory iteration has no fixed order; sorting makes the same tree give the same member
  // order.
  std::sort(members.begin(), members.end(),
            [](const PackMember& a, const PackMember& b) { return a.name < b.name; });
  return members;
}

}  // namespace glozmu
