#include "music/score_module.h"

#include <algorithm>
#include <cmath>

#include "music/synth.h"

namespace glozmu {
namespace {

// ProTracker's C-2 (period 428) plays samples at about 8287 per second.
constexpr double kSampleRate = 3546895.0 / 428;
constexpr int kCycle = 32;  // bytes of one looped wave cycle; C-2 then sounds near C4

ModuleSample MakeSample(const Voice& voice) {
  ModuleSample sample;
  sample.name = voice.name;
  sample.volume = int(std::lround(voice.volume * 64));
  if (voice.wave == Wave::kNoise || voice.wave == Wave::kKick) {
    // A whole stroke: attack and decay sampled in, played once at C-2.
    Score one;
    one.tempo = 60;
    one.stepsPerBeat = 1;
    Voice v = voice;
    v.volume = 1;
    v.pan = 0;
    one.voices = {v};
    one.patterns = {{"", 1, {{{Step::kNote, voice.wave == Wave::kKick ? 36 : 60}}}}};
    one.song = {0};
    const double seconds = std::min(1.0, voice.attack + voice.decay + voice.release);
    one.tempo = 60 / std::max(seconds, 0.01);
    const std::vector<float> stroke = RenderScore(one, int(kSampleRate));
    for (size_t i = 0; i < stroke.size(); i += 2)
      sample.data.push_back(int8_t(std::lround(std::clamp(stroke[i] * 127.0, -128.0, 127.0))));
    if (sample.data.size() % 2) sample.data.push_back(0);
    sample.loopLength = 0;
    return sample;
  }
  for (int i = 0; i < kCycle; ++i)
    sample.data.push_back(int8_t(std::lround(WaveValue(voice.wave, (i + 0.5) / kCycle) * 127)));
  sample.loopLength = kCycle;
  return sample;
}

// Sets an effect on the first channel of the row that has none; false when all have one.
bool PutEffect(std::array<ModuleCell, 4>& row, int effect, int param) {
  for (ModuleCell& cell : row) {
    if (cell.effect == 0 && cell.param == 0) {
      cell.effect = effect;
      cell.param = param;
      return true;
    }
  }
  return false;
}

}  // namespace

Module ScoreToModule(const Score& score) {
  if (score.voices.size() > 4) throw ScoreError(0, "a module plays at most 4 voices");
  // At speed 6 a module beat of 4 rows lasts 60 / bpm seconds.
  const double beats = score.tempo * score.stepsPerBeat / 4;
  const int bpm = int(std::lround(beats));
  if (bpm < 32 || bpm > 255)
    throw ScoreError(0, "tempo times steps / 4 must be 32..255 for a module, not " + std::to_string(bpm));
  Module module;
  module.title = score.title;
  for (const Voice& voice : score.voices) module.samples.push_back(MakeSample(voice));
  for (const Pattern& pattern : score.patterns) {
    ModulePattern out;
    for (size_t channel = 0; channel < pattern.rows.size(); ++channel) {
      const bool stroke =
          score.voices[channel].wave == Wave::kNoise || score.voices[channel].wave == Wave::kKick;
      for (int row = 0; row < pattern.steps; ++row) {
        const Step& step = pattern.rows[channel][row];
        ModuleCell& cell = out.rows[row][channel];
        if (step.kind == Step::kNote) {
          cell.sample = int(channel) + 1;
          // Score C4 is ProTracker C-2; notes beyond the three octaves move by whole octaves.
          int octave = stroke ? 2 : step.note / 12 - 3;
          while (octave < 1) octave += 1;
          while (octave > 3) octave -= 1;
          cell.period = stroke ? 428 : ModulePeriod(octave, step.note % 12);
        } else if (step.kind == Step::kOff) {
          cell.effect = 0xC;  // volume 0
        }
      }
    }
    if (pattern.steps < 64 && !PutEffect(out.rows[pattern.steps - 1], 0xD, 0))
      throw ScoreError(0,
                       "pattern \"" + pattern.name + "\" has no free channel for its end on its last step");
    module.patterns.push_back(out);
  }
  for (int index : score.song) module.order.push_back(uint8_t(index));
  // The tempo goes on the first row the song plays.
  ModulePattern& first = module.patterns[score.song.front()];
  if (bpm != 125 && !PutEffect(first.rows[0], 0xF, bpm))
    throw ScoreError(0, "the first pattern has no free channel for the tempo on its first step");
  return module;
}

}  // namespace glozmu
