// The sound system: the soundtrack stream (MP3), the loading music (tracker module) and the spectrum
// of what is playing. The stream is the show's only clock, so positions are those of what is being
// heard, and a seek shows in the very next position read.
//
// Every function is called from one thread (the main thread). Mixing, decoding and the spectrum run
// on the output's own thread; the main thread never decodes while an output plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/music_bands.h"

namespace glozmu {

// The first four in the order of the launcher's sound choices.
enum class SoundOutput {
  Default,      // SDL's own choice of driver and device; our silent output when none opens
  Silent,       // nothing audible, but audio is consumed at real-time pace from a monotonic clock
  SoundServer,  // the desktop sound server (SDL's pulseaudio or pipewire driver)
  Alsa,         // SDL's alsa driver
  ManualClock,  // nothing plays; the caller moves time by seeking (deterministic capture, tests)
};

inline constexpr int kSoundMixRate = 44100;
inline constexpr int kSoundChannels = 4;
inline constexpr int kStereoPan = -1;  // both sides at full level
// The output's thread that mixes, decodes and computes the spectrum carries this name (at most 15
// characters, the kernel's limit), so that it can be told apart in top, gdb and /proc.
inline constexpr char kMixingThreadName[] = "glozmu-mixer";

struct SoundStream;  // an opened MP3
struct SoundModule;  // a loaded tracker module

// Starts mixing on the chosen output with `channels` streams able to play at once (modules play
// beside them); false when the output cannot be opened (Default never fails for want of a device:
// it falls back to the silent output). A running system is closed first.
bool StartSoundSystem(SoundOutput output, int mixRate = kSoundMixRate, int channels = kSoundChannels);
// The output actually in use (Default may have become Silent).
SoundOutput ActiveSoundOutput();
bool SoundSystemRunning();
// Stops mixing and releases the output; streams and modules stay valid. Safe to call twice.
void CloseSoundSystem();
// Closes the system and forgets all it held, as at program start (tests call it from their
// fixture's SetUp). Streams and modules are the caller's and stay valid.
void ResetSoundSystem();

// Soundtrack stream. Opening reads the whole file and decodes at the running system's rate (the
// default rate when none runs); null when the file is missing or holds no MP3 audio.
SoundStream* OpenSoundStream(const std::filesystem::path& path, bool loop);
SoundStream* OpenSoundStreamFromMemory(std::vector<uint8_t> bytes, bool loop);
// Stops the stream if it plays and frees it; null is ignored.
void CloseSoundStream(SoundStream* stream);
int64_t StreamLengthMs(const SoundStream* stream);
int64_t StreamLengthFrames(const SoundStream* stream);
// Plays the stream on a free channel from where it stands (from the start once it has ended);
// returns the channel, or -1 when the system is not running or every channel is taken. A stream
// that already plays keeps its channel. Channels start at full volume with stereo pan.
int PlayStream(SoundStream* stream);
// Position of what is being heard, in ms (frames / rate, truncated).
int64_t StreamPositionMs(const SoundStream* stream);
// Exact to the sample (the first frame at or after ms); the next position read returns ms. Positions
// past the end go to the end, or wrap around on a looping stream.
void SeekStreamMs(SoundStream* stream, int64_t ms);
// Decoded stereo frames (interleaved, first frame `firstFrame`, zeros outside the stream). Refused
// (false) while the stream plays on a real-time output, whose mixer owns the decoder.
bool ReadStreamFrames(SoundStream* stream, int64_t firstFrame, std::span<float> stereo);

// Channels that a stream plays on.
void SetChannelPan(int channel, int pan);        // kStereoPan, or 0 (left) .. 255 (right)
void SetChannelVolume(int channel, int volume);  // 0 .. 255
bool ChannelIsPlaying(int channel);              // until the stream's last sample has been heard

// Tracker modules (MOD, XM, S3M, IT), looping forever. Null when the data is not a module; every
// call below accepts null.
SoundModule* LoadSoundModule(const std::filesystem::path& path);
SoundModule* LoadSoundModuleFromMemory(std::span<const uint8_t> bytes);
void SetModuleVolume(SoundModule* module, int volume);  // master volume 0 .. 255
void PlayModule(SoundModule* module);
void StopAllModules();
void FreeSoundModule(SoundModule* module);

// Spectrum of the mixed output: 512 magnitudes of a Hann-windowed 1024-point FFT over the last
// 1024 frames heard, a full-scale sine reading about 1.0 in its band. All zeros until activated.
void ActivateSpectrum(bool active);
// The newest complete spectrum. The array stays valid and unchanged until the next call; no locks.
const float* SpectrumBands();

}  // namespace glozmu
