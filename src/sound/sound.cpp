/*
 * Gives the main thread its side of the sound system: it starts and closes outputs, puts streams
 * and modules in front of the mixer, and reads positions and spectra back. A seek goes to the
 * mixer as a numbered request, and the mixer answers with a published timeline, which is compared
 * with the frame being heard to find the position. Stream pointers and the module list change
 * under the mixer lock while a real-time output mixes, whereas volume and pan are plain atomic
 * stores. Without such an output, a stream's seekFrame is its position.
 */
#include "sound/sound.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/file_bytes.h"
#include "core/rounding.h"
#include "sound/sound_mixer.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"

namespace glozmu {

namespace sound_detail {

// Never destroyed (see sound_state.h); built before main, so before any output thread exists.
SoundSystemState& gSound = *new SoundSystemState;

}  // namespace sound_detail

using sound_detail::Channel;
using sound_detail::gSound;
using sound_detail::Segment;
using sound_detail::Timeline;

namespace {

constexpr float kSilence[kSpectrumBands] = {};

bool RealTime() { return gSound.running && gSound.output != SoundOutput::ManualClock; }

// Locks the mixer out while a real-time output runs; a no-op otherwise.
std::unique_lock<std::mutex> LockMixer() {
  if (RealTime()) return std::unique_lock(gSound.mixLock);
  return {};
}

// Null when the system is stopped or the number is out of range, so the channel setters ignore
// such calls.
Channel* FindChannel(int channel) {
  if (!gSound.running || channel < 0 || channel >= gSound.channelCount) return nullptr;
  return &gSound.channels[channel];
}

// --- Stream positions --------------------------------------------------------------------------

int64_t NormalisedFrame(const SoundStream& stream, int64_t frame) {
  const int64_t length = stream.decoder.LengthFrames();
  // Negative frames go to the start even on a loop. With a length of 1000, frame 2500 becomes 500
  // on a loop and 1000 otherwise.
  if (frame <= 0) return 0;
  return stream.loop ? frame % length : std::min(frame, length);
}

// The generation grows with each request, so the mixer notices a second seek to the same frame
// too. Until it has applied the request, PositionFrame reports seekFrame.
void RequestSeek(SoundStream& stream, int64_t frame) {
  stream.seekFrame = NormalisedFrame(stream, frame);
  stream.request.Store({++stream.seekGeneration, stream.seekFrame});
  gSound.manualSpectrumStale = true;
}

// While this holds, the mixer owns the decoder and the position comes from its timeline; otherwise
// seekFrame alone tells it.
bool PlaysInMixer(const SoundStream& stream) { return stream.channel >= 0 && RealTime(); }

int64_t PositionFrame(const SoundStream& stream) {
  using sound_detail::kSegments;
  if (!PlaysInMixer(stream)) return stream.seekFrame;
  const Timeline timeline = stream.published.Load();
  if (timeline.appliedSeek != stream.seekGeneration) return stream.seekFrame;
  const int64_t heard = sound_detail::HeardFrame();
  // A jump not heard yet holds the position at its target: a seek shows at once and the clock then
  // waits for the new audio. Otherwise the newest segment already heard tells the position.
  const Segment* at = nullptr;
  // The count includes overwritten segments, so only the last kSegments indices can still be read
  // from the ring.
  const int64_t oldest = std::max<int64_t>(0, timeline.count - kSegments);
  for (int64_t i = timeline.count - 1; i >= oldest; --i) {
    const Segment& segment = timeline.segments[i % kSegments];
    if (segment.outputFrame <= heard) {
      at = &segment;
      break;
    }
    if (segment.kind == sound_detail::kJump) return segment.streamFrame;
  }
  // The segments still kept are all unheard and none is a jump, so the oldest gives the nearest
  // known position.
  if (!at) return timeline.segments[oldest % kSegments].streamFrame;
  if (at->kind == sound_detail::kEnd) return at->streamFrame;
  // A segment at output frame 48000 and stream frame 1000 gives 1500 once frame 48500 is heard. On
  // a loop of 1200 frames that wraps to 300, which is why the mixer records no segment for a wrap
  // at the exact length.
  return NormalisedFrame(stream, at->streamFrame + (heard - at->outputFrame));
}

bool StreamSounds(const SoundStream& stream) {
  const int64_t length = stream.decoder.LengthFrames();
  if (!PlaysInMixer(stream)) return stream.loop || stream.seekFrame < length;
  const Timeline timeline = stream.published.Load();
  // A seek the mixer has not applied yet counts as sounding, so a channel does not seem idle
  // between PlayStream and the next mixed block.
  if (timeline.appliedSeek != stream.seekGeneration || timeline.count == 0) return true;
  const Segment& last = timeline.segments[(timeline.count - 1) % sound_detail::kSegments];
  return !(last.kind == sound_detail::kEnd && sound_detail::HeardFrame() >= last.outputFrame);
}

// The stream must be on a channel, and the mixer must be locked out or stopped, since it reads the
// channel's pointer.
void DetachStream(SoundStream& stream) {
  gSound.channels[stream.channel].stream = nullptr;
  stream.channel = -1;
}

}  // namespace

// --- The system -----------------------------------------------------------------------------------

bool StartSoundSystem(SoundOutput output, int mixRate, int channels) {
  // This comes before the range checks, so a refused rate or channel count also leaves the system
  // stopped.
  CloseSoundSystem();
  if (mixRate < 8000 || mixRate > 192000 || channels < 1 || channels > 64) return false;
  gSound.rate = mixRate;
  gSound.channelCount = channels;
  gSound.channels = std::make_unique<Channel[]>(channels);
  gSound.mixedFrames = 0;
  std::fill(std::begin(gSound.history), std::end(gSound.history), 0.0f);
  gSound.exchange.Clear();
  gSound.manualSpectrumStale = true;
  // The mixer may run as soon as the output opens.
  gSound.output = output;
  gSound.running = true;
  bool opened = true;
  switch (output) {
    case SoundOutput::Default:
      // SDL does not fall back by itself when its driver has no device.
      if (!sound_detail::OpenDeviceOutput(nullptr, mixRate)) {
        gSound.output = SoundOutput::Silent;
        opened = sound_detail::OpenSilentOutput(mixRate);
      }
      break;
    case SoundOutput::Silent:
      opened = sound_detail::OpenSilentOutput(mixRate);
      break;
    case SoundOutput::SoundServer:
      opened = sound_detail::OpenDeviceOutput("pulseaudio", mixRate) ||
               sound_detail::OpenDeviceOutput("pipewire", mixRate);
      break;
    case SoundOutput::Alsa:
      opened = sound_detail::OpenDeviceOutput("alsa", mixRate);
      break;
    case SoundOutput::ManualClock:
      break;
  }
  if (!opened) {
    gSound.running = false;
    gSound.channelCount = 0;
    return false;
  }
  return true;
}

SoundOutput ActiveSoundOutput() { return gSound.output; }

bool SoundSystemRunning() { return gSound.running; }

void CloseSoundSystem() {
  if (!gSound.running) return;
  // Streams keep the place they were heard at, to go on from there if played again.
  for (int c = 0; c < gSound.channelCount; ++c) {
    // Has to run before the output closes and the stream is detached, because PositionFrame needs
    // both the channel and the heard frame.
    if (SoundStream* stream = gSound.channels[c].stream) stream->seekFrame = PositionFrame(*stream);
  }
  sound_detail::CloseOutput();
  for (int c = 0; c < gSound.channelCount; ++c) {
    if (SoundStream* stream = gSound.channels[c].stream) DetachStream(*stream);
  }
  gSound.modules.clear();
  // Restarting a running system also passes through here, so the spectrum has to be activated
  // again afterwards.
  gSound.spectrumActive.store(false);
  gSound.running = false;
  gSound.channelCount = 0;
}

void ResetSoundSystem() {
  CloseSoundSystem();
  sound_detail::ResetOutput();
  // No output runs, so no mixer reads the state: it is built afresh where it stands.
  std::destroy_at(&gSound);
  std::construct_at(&gSound);
}

// --- Streams --------------------------------------------------------------------------------------

SoundStream* OpenSoundStream(const std::filesystem::path& path, bool loop) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes) || bytes.empty()) return nullptr;
  return OpenSoundStreamFromMemory(std::move(bytes), loop);
}

SoundStream* OpenSoundStreamFromMemory(std::vector<uint8_t> bytes, bool loop) {
  auto stream = std::make_unique<SoundStream>();
  // The rate is fixed when the stream is opened; PlayStream refuses the stream if the system later
  // runs at another one.
  stream->rate = gSound.running ? gSound.rate : kSoundMixRate;
  stream->loop = loop;
  if (!stream->decoder.Open(std::move(bytes), stream->rate)) return nullptr;
  return stream.release();
}

void CloseSoundStream(SoundStream* stream) {
  if (!stream) return;
  // Once the stream is detached under the lock the mixer can no longer reach it, so the delete
  // needs no lock.
  if (stream->channel >= 0) {
    auto lock = LockMixer();
    DetachStream(*stream);
  }
  delete stream;
}

int64_t StreamLengthFrames(const SoundStream* stream) { return stream ? stream->decoder.LengthFrames() : 0; }

int64_t StreamLengthMs(const SoundStream* stream) {
  if (!stream) return 0;
  return RoundHalfEven(double(stream->decoder.LengthFrames()) * 1000.0 / stream->rate);
}

int PlayStream(SoundStream* stream) {
  if (!stream || !gSound.running || stream->rate != gSound.rate) return -1;
  if (stream->channel >= 0) {
    // Playing a stream again while it still sounds changes nothing; only one that has ended goes
    // back to the start.
    if (!StreamSounds(*stream)) RequestSeek(*stream, 0);
    return stream->channel;
  }
  // Only the main thread changes the stream pointers, so the search for an empty channel needs no
  // lock.
  int free = 0;
  while (free < gSound.channelCount && gSound.channels[free].stream) ++free;
  if (free == gSound.channelCount) return -1;
  Channel& channel = gSound.channels[free];
  // Set before the stream is attached, so that no block is mixed with the settings of the
  // channel's last user.
  channel.volume.store(255);
  channel.pan.store(kStereoPan);
  // The mixer picks the stream up through a seek to where it stands (the start once it has ended).
  const bool atEnd = !stream->loop && stream->seekFrame >= stream->decoder.LengthFrames();
  // Stored before the stream is attached, so the first block already finds the request. The new
  // generation also keeps PositionFrame from using a timeline left over from an earlier output,
  // whose frame numbers no longer apply.
  RequestSeek(*stream, atEnd ? 0 : stream->seekFrame);
  {
    auto lock = LockMixer();
    channel.stream = stream;
  }
  stream->channel = free;
  return free;
}

int64_t StreamPositionMs(const SoundStream* stream) {
  if (!stream) return 0;
  return PositionFrame(*stream) * 1000 / stream->rate;
}

void SeekStreamMs(SoundStream* stream, int64_t ms) {
  if (!stream) return;
  // The first frame at or after ms, so that reading the position back gives ms again.
  constexpr int64_t kLongest = int64_t(1) << 40;
  // The limit keeps the product below in range: 2^40 times the highest rate, 192000, stays under
  // 2^58.
  ms = std::clamp<int64_t>(ms, 0, kLongest);
  // At 44100 Hz, 1 ms becomes frame 45, which reads back as 1 ms; rounding down to frame 44 would
  // read back as 0.
  RequestSeek(*stream, (ms * stream->rate + 999) / 1000);
}

bool ReadStreamFrames(SoundStream* stream, int64_t firstFrame, std::span<float> stereo) {
  if (!stream || PlaysInMixer(*stream)) return false;
  // This moves the decoder but not seekFrame, so the stream's position stays as it was.
  sound_detail::DecodeFrames(*stream, firstFrame, int64_t(stereo.size() / 2), stereo.data());
  gSound.manualSpectrumStale = true;
  return true;
}

// --- Channels -------------------------------------------------------------------------------------

void SetChannelPan(int channel, int pan) {
  if (Channel* c = FindChannel(channel)) {
    // kStereoPan is -1 and must be tested before the clamp, which would turn it into 0, fully
    // left.
    c->pan.store(pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255));
    gSound.manualSpectrumStale = true;
  }
}

void SetChannelVolume(int channel, int volume) {
  if (Channel* c = FindChannel(channel)) {
    c->volume.store(std::clamp(volume, 0, 255));
    gSound.manualSpectrumStale = true;
  }
}

bool ChannelIsPlaying(int channel) {
  const Channel* c = FindChannel(channel);
  // An ended stream stays on its channel until it is closed, so the pointer alone does not mean
  // that anything sounds.
  return c && c->stream && StreamSounds(*c->stream);
}

// --- Modules --------------------------------------------------------------------------------------

SoundModule* LoadSoundModule(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  ReadFileBytes(path, bytes);
  return LoadSoundModuleFromMemory(bytes);
}

SoundModule* LoadSoundModuleFromMemory(std::span<const uint8_t> bytes) {
  auto module = std::make_unique<SoundModule>();
  if (!module->tracker.Load(bytes)) return nullptr;
  return module.release();
}

void SetModuleVolume(SoundModule* module, int volume) {
  // Only stores the value; MixModules passes it to the tracker before the next render.
  if (module) module->volume.store(std::clamp(volume, 0, 255));
}

void PlayModule(SoundModule* module) {
  // Under the manual clock nothing plays.
  if (!module || !RealTime()) return;
  auto lock = LockMixer();
  // A module listed twice would be rendered twice per chunk, so it would run at double speed.
  if (std::find(gSound.modules.begin(), gSound.modules.end(), module) == gSound.modules.end()) {
    gSound.modules.push_back(module);
  }
}

void StopAllModules() {
  auto lock = LockMixer();
  gSound.modules.clear();
}

void FreeSoundModule(SoundModule* module) {
  if (!module) return;
  {
    auto lock = LockMixer();
    // Removed from the list before the delete, or the mixer could render a freed module.
    std::erase(gSound.modules, module);
  }
  delete module;
}

// --- Spectrum -------------------------------------------------------------------------------------

void ActivateSpectrum(bool active) {
  // Only the change from off to on clears the exchange, so that no spectrum from an earlier
  // activation is shown. The lock keeps the mixer from publishing meanwhile.
  if (active && !gSound.spectrumActive.load()) {
    auto lock = LockMixer();
    gSound.exchange.Clear();
  }
  // The release pairs with the acquire load in MixOutputBlock.
  gSound.spectrumActive.store(active, std::memory_order_release);
  gSound.manualSpectrumStale = true;
}

const float* SpectrumBands() {
  if (!gSound.running || !gSound.spectrumActive.load(std::memory_order_relaxed)) return kSilence;
  if (gSound.output == SoundOutput::ManualClock) {
    // Computed only when a seek, a volume or pan change or the like has marked the bands stale;
    // other calls return the same array again.
    if (gSound.manualSpectrumStale) sound_detail::ComputeManualSpectrum();
    return gSound.manualBands;
  }
  return gSound.exchange.Take();
}

}  // namespace glozmu
