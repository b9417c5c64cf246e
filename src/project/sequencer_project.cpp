#include "project/sequencer_project.h"

#include <algorithm>
#include <cstring>

#include "core/rounding.h"
#include "core/short_string.h"

namespace glozmu {
namespace {

// Smallest file footprint of the repeated items, to cap reservations by what the bytes can hold.
constexpr size_t kMarkerBytes = 8;
constexpr size_t kTrackBytes = 43;  // empty name line, int32, 3 doubles, 3 bytes, double, 2 bytes
constexpr size_t kKeyBytes = 16;

// Sequential little-endian reading. A fixed-size item that does not fit reads as zeros and marks
// the reader failed; lines never fail (a line ending at the end of the bytes is just shorter).
struct ProjectReader {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  bool failed = false;

  size_t Remaining() const { return position < bytes.size() ? bytes.size() - position : 0; }

  void Take(void* out, size_t n) {
    if (failed || Remaining() < n) {
      failed = true;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, bytes.data() + position, n);
    position += n;
  }
  double Double() {
    uint8_t b[8];
    Take(b, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  int32_t Int32() {
    uint8_t b[4];
    Take(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  uint8_t Byte() {
    uint8_t b;
    Take(&b, 1);
    return b;
  }
  // Up to a carriage return; the byte after it is skipped unseen. The whole line is consumed but
  // only its first 255 characters are kept.
  std::string Line() {
    const size_t start = position;
    if (failed || start >= bytes.size()) return std::string();
    const uint8_t* begin = bytes.data() + start;
    const uint8_t* end = bytes.data() + bytes.size();
    const uint8_t* cr = std::find(begin, end, uint8_t{13});
    position = cr == end ? bytes.size() : std::min(size_t(cr - bytes.data()) + 2, bytes.size());
    const std::string_view text(reinterpret_cast<const char*>(begin), size_t(cr - begin));
    return UpperCaseAscii(ShortString(text));
  }
};

// `count` items of at least `itemBytes` bytes each cannot be more than the bytes left describe.
size_t Reservable(int64_t count, const ProjectReader& reader, size_t itemBytes) {
  return size_t(std::clamp<int64_t>(count, 0, int64_t(reader.Remaining() / itemBytes)));
}

// False when the bytes ended inside the parameter; it is then not kept.
bool ReadParameter(ProjectReader& r, int32_t trackLength, ClipParameter& p) {
  p.name = r.Line();
  p.kind = r.Byte();
  p.value = float(r.Double());
  p.frequency = float(r.Double());
  p.amplitude = float(r.Double());
  p.bias = float(r.Double());
  p.phase = PhaseFromDegrees(r.Double());
  const int32_t n = r.Byte();
  if (r.failed) return false;
  if (n >= 1) {
    CreateKeyList(p.keys, int32_t(Reservable(n, r, kKeyBytes)));
    for (int32_t k = 0;; ++k) {
      const double position = r.Double();
      const double value = r.Double();
      if (r.failed) return false;
      AppendKey(p.keys, KeyPositionToFrame(position, trackLength), 0.5f, float(value), 0.0f, 0.0f);
      if (position > 0.999 || k == n - 1) break;
    }
    ComputeKeyTangents(p.keys);
  }
  p.minimum = float(r.Double());
  p.maximum = float(r.Double());
  p.text = r.Line();
  return !r.failed;
}

// Reads the clip's fixed part and as many of its parameters as the bytes hold.
bool ReadClip(ProjectReader& r, int32_t trackLength, std::vector<Clip>& clips) {
  Clip clip;
  clip.family = r.Line();
  clip.command = r.Line();
  const int32_t count = r.Byte();
  if (r.failed) return false;
  Clip& kept = clips.emplace_back(std::move(clip));
  for (int32_t i = 0; i < count; ++i) {
    ClipParameter p;
    if (!ReadParameter(r, trackLength, p)) return false;
    kept.params.push_back(std::move(p));
  }
  return true;
}

bool ReadTrack(ProjectReader& r, std::vector<Track>& tracks) {
  Track track;
  r.Line();   // track name
  r.Int32();  // ignored
  track.start = SecondsToFrames(r.Double());
  // The file has the offset before the length.
  track.offset = SecondsToFrames(r.Double());
  track.length = SecondsToFrames(r.Double());
  track.layer = r.Byte();
  r.Byte();
  r.Byte();
  track.speed = float(r.Double());
  track.enabled = r.Byte() != 0;
  const int32_t count = r.Byte();
  if (r.failed) return false;
  Track& kept = tracks.emplace_back(std::move(track));
  for (int32_t i = 0; i < count; ++i)
    if (!ReadClip(r, kept.length, kept.clips)) return false;
  return true;
}

bool ReadBody(ProjectReader& r, SequencerProject& project) {
  r.Line();
  r.Line();
  project.startFrame = SecondsToFrames(r.Double());
  r.Line();
  r.Double();
  project.endFrame = SecondsToFrames(r.Double());
  r.Double();
  project.name = r.Line();
  project.markerCount = r.Int32();
  if (r.failed) return false;
  project.markers.reserve(Reservable(project.markerCount, r, kMarkerBytes));
  for (int32_t i = 0; i < project.markerCount; ++i) {
    const double seconds = r.Double();
    if (r.failed) return false;
    project.markers.push_back(int16_t(SecondsToFrames(seconds)));
  }
  r.Int32();
  project.trackCount = r.Int32();
  if (r.failed) return false;
  project.tracks.reserve(Reservable(project.trackCount, r, kTrackBytes));
  for (int32_t i = 0; i < project.trackCount; ++i)
    if (!ReadTrack(r, project.tracks)) return false;
  return true;
}

// Counts follow what was actually read; a count read below 1 stays as it was.
void MatchCounts(SequencerProject& project) {
  if (project.markerCount > 0) project.markerCount = int32_t(project.markers.size());
  if (project.trackCount > 0) project.trackCount = int32_t(project.tracks.size());
  for (Track& track : project.tracks) {
    track.clipCount = int32_t(track.clips.size());
    for (Clip& clip : track.clips) clip.paramCount = int32_t(clip.params.size());
  }
}

}  // namespace

// The product is taken in extended precision before rounding: 0.275 s is frame 17 (16.50000000000000133),
// not the 16 that a double product (exactly 16.5, ties to even) would give.
int32_t SecondsToFrames(long double seconds) { return RoundToInt32(seconds * 60); }

// Position 1 is the frame after the track's last one. The sum is taken in 64 bits so that the
// largest length cannot overflow, the product in extended precision as for times.
int32_t KeyPositionToFrame(double position, int32_t trackLength) {
  return RoundToInt32(static_cast<long double>(int64_t(trackLength) + 1) * position);
}

float PhaseFromDegrees(double degrees) { return float(degrees * kTimelinePi / 180); }

bool ReadSequencerProject(std::span<const uint8_t> bytes, SequencerProject& project) {
  project = SequencerProject{};
  ProjectReader reader{bytes};
  const bool complete = ReadBody(reader, project);
  MatchCounts(project);
  return complete;
}

bool ReloadProject(SequencerProject& project, const void* block, int32_t length) {
  if (block == nullptr || length < 0) return false;
  SequencerProject fresh;
  if (!ReadSequencerProject(std::span(static_cast<const uint8_t*>(block), size_t(length)), fresh))
    return false;
  project = std::move(fresh);
  return true;
}

}  // namespace glozmu
