/*
 * Fills output blocks by adding up the streams on the channels and the playing modules, clipping
 * the sum and keeping a history of it for the spectrum. MixOutputBlock holds mixLock for the whole
 * block and works in chunks of at most kMaxChunk frames. Seeks, early wraps and ends go into each
 * stream's timeline with the output frame they fall on, from which the main thread works out
 * positions. DecodeFrames and ComputeManualSpectrum work on demand instead, with no timeline or
 * history.
 */
#include "sound/sound_mixer.h"

#include <algorithm>

#include "sound/sound_output.h"

namespace glozmu::sound_detail {
namespace {

void ChannelGains(const Channel& channel, double& left, double& right) {
  const double gain = std::clamp(channel.volume.load(std::memory_order_relaxed), 0, 255) / 255.0;
  const int pan = channel.pan.load(std::memory_order_relaxed);
  left = right = gain;
  if (pan == kStereoPan) return;
  // A linear balance: the middle keeps both sides at full level.
  const int p = std::clamp(pan, 0, 255);
  // At full volume, pan 64 gives left 1.0, as 191 / 127.5 is capped, and right 64 / 127.5, about
  // 0.5.
  left = gain * std::min(1.0, (255 - p) / 127.5);
  right = gain * std::min(1.0, p / 127.5);
}

void AddScaled(float* mix, const float* source, int frames, double left, double right) {
  for (int i = 0; i < frames; ++i) {
    mix[2 * i] = float(double(mix[2 * i]) + source[2 * i] * left);
    mix[2 * i + 1] = float(double(mix[2 * i + 1]) + source[2 * i + 1] * right);
  }
}

// Adds the channel's frames, decoded into the system's source, to the mix at its volume and pan.
void AddChannel(SoundSystemState& system, const Channel& channel, int frames) {
  double left, right;
  ChannelGains(channel, left, right);
  AddScaled(system.mix, system.source, frames, left, right);
}

// Overwrites the oldest slot once the ring is full. The count keeps growing, so readers find the
// newest segment at count - 1.
void AddSegment(Timeline& timeline, int64_t outputFrame, int64_t streamFrame, SegmentKind kind) {
  timeline.segments[timeline.count % kSegments] = {outputFrame, streamFrame, kind};
  ++timeline.count;
}

void MixStream(SoundSystemState& system, const Channel& channel, int frames, int64_t firstOutputFrame) {
  SoundStream& stream = *channel.stream;
  Timeline& timeline = stream.timeline;
  const int64_t length = stream.decoder.LengthFrames();
  bool changed = false;
  const SeekRequest request = stream.request.Load();
  if (request.generation != timeline.appliedSeek) {
    timeline.appliedSeek = request.generation;
    // A seek that fails ends the stream too, just like a target at or past the end of one that
    // does not loop.
    stream.ended = !stream.decoder.Seek(request.frame) || (!stream.loop && request.frame >= length);
    AddSegment(timeline, firstOutputFrame, request.frame, kJump);
    // The jump makes the position show the target at once; the end lets StreamSounds turn false
    // once this frame is heard.
    if (stream.ended) AddSegment(timeline, firstOutputFrame, request.frame, kEnd);
    changed = true;
  }
  int done = 0;
  while (!stream.ended && done < frames) {
    done += int(stream.decoder.Read(system.source + 2 * done, frames - done));
    if (done == frames) break;
    // Short read: the end, or a fault in the data. A loop starts over unless it decodes nothing
    // from its start, so a stream without audio cannot spin here.
    const int64_t reached = stream.decoder.position;
    if (stream.loop && reached > 0 && stream.decoder.Seek(0)) {
      // PositionFrame wraps at the nominal length by itself. If decoding stops at 990 of 1000
      // frames, the position would drift by 10 frames per pass without this segment.
      if (reached != length) {
        AddSegment(timeline, firstOutputFrame + done, 0, kWrap);
        changed = true;
      }
      continue;
    }
    stream.ended = true;
    AddSegment(timeline, firstOutputFrame + done, std::min(reached, length), kEnd);
    changed = true;
  }
  // Stored only after a change, as readers work out the frames between segments themselves.
  if (changed) stream.published.Store(timeline);
  // Only the frames decoded this time are added; the rest of the source buffer holds older data.
  AddChannel(system, channel, done);
}

void MixModules(SoundSystemState& system, int frames) {
  for (SoundModule* module : system.modules) {
    const int volume = module->volume.load(std::memory_order_relaxed);
    if (volume != module->appliedVolume) {
      module->tracker.SetVolume(volume);
      module->appliedVolume = volume;
    }
    module->tracker.Render(system.source, frames, system.rate);
    AddScaled(system.mix, system.source, frames, 1.0, 1.0);
  }
}

void MixChunk(SoundSystemState& system, float* out, int frames, int64_t firstOutputFrame) {
  std::fill(system.mix, system.mix + 2 * frames, 0.0f);
  for (int c = 0; c < system.channelCount; ++c) {
    if (system.channels[c].stream) MixStream(system, system.channels[c], frames, firstOutputFrame);
  }
  MixModules(system, frames);
  // The mask turns the growing frame number into a ring slot, which requires kHistoryFrames to be
  // a power of two.
  for (int i = 0; i < frames; ++i)
    system.history[(firstOutputFrame + i) & (kHistoryFrames - 1)] =
        audio::ClipFrame(system.mix + 2 * i, out + 2 * i);
}

// The spectrum of the last window heard, from the output history.
void PublishSpectrum(SoundSystemState& system) {
  const int64_t mixed = system.mixedFrames;
  // The window must lie wholly within the history: an earlier end would reach overwritten frames,
  // a later one frames not mixed yet.
  const int64_t end = std::clamp(HeardFrame(), mixed - (kHistoryFrames - audio::kSpectrumWindow), mixed);
  for (int i = 0; i < audio::kSpectrumWindow; ++i) {
    const int64_t frame = end - audio::kSpectrumWindow + i;
    system.window[i] = frame < 0 ? 0.0f : system.history[frame & (kHistoryFrames - 1)];
  }
  system.analyzer.Analyze(system.window, system.exchange.WriteBuffer());
  system.exchange.Publish();
}

}  // namespace

int64_t MixOutputBlock(float* stereo, int frames) {
  SoundSystemState& system = gSound;
  std::lock_guard lock(system.mixLock);
  const int64_t first = system.mixedFrames;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, kMaxChunk);
    MixChunk(system, stereo + 2 * done, n, first + done);
    done += n;
  }
  // Updated before the spectrum is taken, because PublishSpectrum reads it as the end of the
  // history.
  system.mixedFrames = first + frames;
  if (system.spectrumActive.load(std::memory_order_acquire)) PublishSpectrum(system);
  return first;
}

void DecodeFrames(SoundStream& stream, int64_t first, int64_t frames, float* stereo) {
  std::fill(stereo, stereo + 2 * frames, 0.0f);
  // For first = -300 and 1024 frames, 300 frames stay zero and 724 are read from frame 0. A range
  // wholly before the start returns without a seek.
  const int64_t skip = std::clamp<int64_t>(-first, 0, frames);
  if (skip == frames || !stream.decoder.Seek(first + skip)) return;
  stream.decoder.Read(stereo + 2 * skip, frames - skip);
}

void ComputeManualSpectrum() {
  SoundSystemState& system = gSound;
  static_assert(audio::kSpectrumWindow <= kMaxChunk);
  std::fill(system.mix, system.mix + 2 * audio::kSpectrumWindow, 0.0f);
  for (int c = 0; c < system.channelCount; ++c) {
    const Channel& channel = system.channels[c];
    if (!channel.stream) continue;
    // The window ends at the stream's position: at frame 500 it starts at -524, so its first 524
    // frames are silent.
    DecodeFrames(*channel.stream, channel.stream->seekFrame - audio::kSpectrumWindow, audio::kSpectrumWindow,
                 system.source);
    AddChannel(system, channel, audio::kSpectrumWindow);
  }
  for (int i = 0; i < audio::kSpectrumWindow; ++i)
    system.window[i] = audio::ClipFrame(system.mix + 2 * i, system.mix + 2 * i);
  system.analyzer.Analyze(system.window, system.manualBands);
  system.manualSpectrumStale = false;
}

}  // namespace glozmu::sound_detail
