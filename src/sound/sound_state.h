// The sound system's state: one record, gSound, that the API works on from the main thread and the
// mixer from the output's thread. Each field says whose it is; what both touch is handed over
// through atomics, snapshots or the mix lock.
//
// gSound is never destroyed: an output left running at exit may still be mixing, and the mixer
// must never read state freed under it. The exit action that closes the output (sound_output.h)
// runs before the destructors of statics built before it, but the mixer does not rely on that
// order. ResetSoundSystem builds the state afresh in the same place, once the output has stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/audio_decoders.h"
#include "audio/band_analyzer.h"
#include "sound/sound.h"
#include "sound/sound_snapshot.h"
#include "sound/sound_spectrum.h"

namespace glozmu {
namespace sound_detail {

constexpr int kMaxChunk = 1024;       // frames mixed in one go
constexpr int kHistoryFrames = 8192;  // mono output kept for the spectrum; a power of two
constexpr int kSegments = 8;

// Where a playing stream stands, as the mixer laid it out on the output: from `outputFrame` on,
// the stream sounds from `streamFrame` (a jump: start or seek; or a loop cut short by a fault) or
// stands still at it (its end).
enum SegmentKind : int64_t { kJump = 0, kEnd = 1, kWrap = 2 };
struct Segment {
  int64_t outputFrame;
  int64_t streamFrame;
  int64_t kind;
};
struct Timeline {
  uint64_t appliedSeek = 0;  // the last seek request the mixer has carried out
  int64_t count = 0;         // segments ever written; the ring keeps the newest kSegments
  Segment segments[kSegments] = {};
};
struct SeekRequest {
  uint64_t generation;
  int64_t frame;
};

}  // namespace sound_detail

struct SoundStream {
  audio::Mp3Decoder decoder;
  bool loop = false;
  int rate = kSoundMixRate;
  // Main thread's.
  int channel = -1;
  uint64_t seekGeneration = 0;
  int64_t seekFrame = 0;  // the last seek target; the position while on no channel or manual clock
  // Main thread to mixer, and back.
  sound_detail::Snapshot<sound_detail::SeekRequest> request;
  sound_detail::Snapshot<sound_detail::Timeline> published;
  // Mixer's.
  sound_detail::Timeline timeline;
  bool ended = false;
};

struct SoundModule {
  audio::TrackerModule tracker;
  std::atomic<int> volume{255};
  int appliedVolume = -1;  // mixer's
};

namespace sound_detail {

struct Channel {
  SoundStream* stream = nullptr;  // changed by the main thread under the mix lock
  std::atomic<int> volume{255};
  std::atomic<int> pan{kStereoPan};
};

struct SoundSystemState {
  bool running = false;
  SoundOutput output = SoundOutput::Default;
  int rate = kSoundMixRate;
  int channelCount = 0;
  std::unique_ptr<Channel[]> channels;
  // The mixer holds it for a whole block; the main thread takes it only to add or remove things.
  std::mutex mixLock;
  std::vector<SoundModule*> modules;  // playing
  std::atomic<bool> spectrumActive{false};
  SpectrumExchange exchange;
  audio::SpectrumAnalyzer analyzer;
  // The mixer's working memory (the main thread's under the manual clock, which has no mixer).
  int64_t mixedFrames = 0;
  float history[kHistoryFrames] = {};
  float mix[2 * kMaxChunk] = {};
  float source[2 * kMaxChunk] = {};
  float window[audio::kSpectrumWindow] = {};
  // Manual clock.
  bool manualSpectrumStale = true;
  float manualBands[kSpectrumBands] = {};
};
extern SoundSystemState& gSound;

}  // namespace sound_detail
}  // namespace glozmu
