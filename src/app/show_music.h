// The show's music: the sound output chosen in the launcher, the soundtrack stream that is the
// show's only clock, and the loading module that plays while loading. A failure shows its box
// (caption "Sound Error") and ends the program.
#pragma once

#include <cstdint>

#include "sound/sound.h"

namespace glozmu {

inline constexpr char kSoundErrorCaption[] = "Sound Error";

struct ShowMusicState {
  SoundStream* stream = nullptr;  // the soundtrack
  int channel = -1;               // the soundtrack's channel once it plays
  int32_t streamLengthMs = 0;
  SoundModule* loadingModule = nullptr;
};
extern ShowMusicState gShowMusic;
void ResetShowMusic();

// The launcher's sound choice (0..3) as an output; capture runs on the manual clock.
SoundOutput ChosenSoundOutput(int32_t soundDriver, bool capture);

// Shows the sound failure box, closes the sound system when asked, and ends with code 0.
[[noreturn]] void FailSound(const char* text, bool closeSystem);

// Sound system, soundtrack stream and the loading module, playing.
void StartSound();
// Spectrum on, soundtrack playing.
void StartMusic();
// Exit action: closes the stream, then the sound system.
void CloseSound();

// The loading module: its master volume while loading fades it, and its end.
void SetLoadingModuleVolume(int32_t volume);
void StopLoadingModule();

}  // namespace glozmu
