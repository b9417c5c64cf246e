// Where mixed audio goes: an SDL device, or our silent output paced by the monotonic clock. Both
// pull blocks from the mixer on their own thread and tell which output frame is being heard.
#pragma once

#include <cstdint>

namespace glozmu::sound_detail {

// SDL audio on the named driver (null: SDL's own choice); false when no device opens.
bool OpenDeviceOutput(const char* driver, int rate);
// Never fails: a thread that consumes audio at exactly real-time pace.
bool OpenSilentOutput(int rate);
// Waits for the output's thread to leave the mixer. Safe when nothing is open. The first output
// opened also registers it as an exit action: a program that ends without closing the sound must
// not exit under a running mixer.
void CloseOutput();
// Closes the output and forgets the last one, as at program start.
void ResetOutput();

// Output frame being heard now (output frames count from 0 when the output opened); never
// backwards. A device is never heard beyond what it was given.
int64_t HeardFrame();

// Implemented by the mixer (sound_mixer.h): fills `frames` interleaved stereo frames and returns
// the output frame of the first one. Called only from the output's thread.
int64_t MixOutputBlock(float* stereo, int frames);

}  // namespace glozmu::sound_detail
