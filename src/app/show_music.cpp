/*
 * Starts, plays and closes the show's sound, with its handles kept in one shared state. StartSound
 * has to run first, since StartMusic plays the stream it opened and the volume calls act on the
 * module it loaded. FailSound does not return, so the code after a failed check never runs.
 */
#include "app/show_music.h"

#include "app/program.h"
#include "app/settings.h"
#include "app/show_data.h"
#include "core/exit_actions.h"
#include "project/band_levels.h"
#include "ui/message_box.h"

namespace glozmu {

ShowMusicState gShowMusic;

void ResetShowMusic() { gShowMusic = ShowMusicState{}; }

// Capture overrides the launcher's choice. A number outside 1 to 3, such as 0, gives the default
// output.
SoundOutput ChosenSoundOutput(int32_t soundDriver, bool capture) {
  if (capture) return SoundOutput::ManualClock;
  switch (soundDriver) {
    case 1:
      return SoundOutput::Silent;
    case 2:
      return SoundOutput::SoundServer;
    case 3:
      return SoundOutput::Alsa;
    default:
      return SoundOutput::Default;
  }
}

void FailSound(const char* text, bool closeSystem) {
  ShowMessageBox(text, kSoundErrorCaption, MessageIcon::kWarning);
  if (closeSystem) CloseSoundSystem();
  EndProgram(0);
}

void StartSound() {
  ShowMusicState& music = gShowMusic;
  if (!StartSoundSystem(ChosenSoundOutput(gSettings.soundDriver, gProgram.options.capture)))
    FailSound("Couldn't start the sound output", false);
  music.stream = OpenSoundStream(ProductionFilePath("halcyra.mp3"), gProgram.debugMode);
  if (music.stream == nullptr) FailSound("Couldn't load halcyra.mp3!", true);
  music.streamLengthMs = static_cast<int32_t>(StreamLengthMs(music.stream));
  ResetSpectrumLevels();
  music.loadingModule = LoadSoundModule(ProductionFilePath("sarvinto#22.mod"));
  SetModuleVolume(music.loadingModule, 255);
  PlayModule(music.loadingModule);
}

void StartMusic() {
  ShowMusicState& music = gShowMusic;
  ActivateSpectrum(true);
  music.channel = PlayStream(music.stream);
  // A negative channel means that playback did not start, so pan and volume are set only on a real
  // channel.
  if (music.channel < 0) FailSound("Couldn't play halcyra.mp3!", true);
  SetChannelPan(music.channel, kStereoPan);
  SetChannelVolume(music.channel, 255);
}

void CloseSound() {
  CloseSoundStream(gShowMusic.stream);
  gShowMusic.stream = nullptr;
  CloseSoundSystem();
}

void SetLoadingModuleVolume(int32_t volume) { SetModuleVolume(gShowMusic.loadingModule, volume); }

void StopLoadingModule() {
  // Playback stops before the module is freed, so that nothing still plays from released memory.
  StopAllModules();
  FreeSoundModule(gShowMusic.loadingModule);
  gShowMusic.loadingModule = nullptr;
}

}  // namespace glozmu
