/*
 * Turns a score into interleaved stereo samples. CollectNotes flattens the song into notes with
 * absolute start frames and held lengths; RenderScore then runs each note through its wave and
 * envelope and adds it to one mix. A single noise state runs through all notes, so the order in
 * which they are collected is part of the result. Indices are not checked here: the song must name
 * existing patterns, and rows must be padded to their pattern's steps.
 */
#include "music/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace glozmu {
namespace {

struct Note {
  int voice;
  int note;
  int64_t start;  // frame
  int64_t gate;   // frames the note is held
};

// Level of an ADSR envelope `t` seconds after the note started, held for `gate` seconds.
double Envelope(const Voice& v, double t, double gate) {
  // The strict comparisons skip an attack or decay of 0 before it could be divided by.
  auto held = [&v](double s) {
    if (s < v.attack) return s / v.attack;
    s -= v.attack;
    if (s < v.decay) return 1.0 - (1.0 - v.sustain) * s / v.decay;
    return v.sustain;
  };
  if (t < gate) return held(t);
  if (v.release <= 0) return 0.0;
  // The release falls from the level reached, not from sustain: with an attack of 0.1 s and a gate
  // of 0.05 s it starts at 0.5.
  return std::max(0.0, held(gate) * (1.0 - (t - gate) / v.release));
}

std::vector<Note> CollectNotes(const Score& score, int rate) {
  std::vector<Note> notes;
  int64_t first = 0;
  const int64_t total = score.TotalSteps();
  for (int index : score.song) {
    const Pattern& pattern = score.patterns[index];
    for (size_t voice = 0; voice < pattern.rows.size(); ++voice) {
      const std::vector<Step>& row = pattern.rows[voice];
      for (int step = 0; step < pattern.steps; ++step) {
        if (row[step].kind != Step::kNote) continue;
        // Held up to the next note or note off of the row, or to the pattern's end.
        int until = step + 1;
        while (until < pattern.steps && row[until].kind == Step::kHold) ++until;
        // Both ends come from StepFrame, so a note's gate closes on the very frame where the next
        // one starts.
        const int64_t start = score.StepFrame(first + step, rate);
        const int64_t end = score.StepFrame(std::min<int64_t>(first + until, total), rate);
        notes.push_back({int(voice), row[step].note, start, end - start});
      }
    }
    first += pattern.steps;
  }
  return notes;
}

// xorshift32: the same noise on every run.
uint32_t NextNoise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

double WaveValue(Wave wave, double phase) {
  switch (wave) {
    case Wave::kSine:
    case Wave::kKick:
      return std::sin(2 * M_PI * phase);
    case Wave::kSquare:
      return phase < 0.5 ? 1.0 : -1.0;
    case Wave::kSaw:
      return 2 * phase - 1;
    case Wave::kTriangle:
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::kNoise:
      // Noise has no cycle to look up; RenderScore draws it from NextNoise.
      break;
  }
  return 0;
}

std::vector<float> RenderScore(const Score& score, int rate) {
  const int64_t frames = score.StepFrame(score.TotalSteps(), rate);
  std::vector<float> mix(static_cast<size_t>(frames) * 2, 0.0f);
  uint32_t noise = 0x9E3779B9u;
  for (const Note& note : CollectNotes(score, rate)) {
    const Voice& voice = score.voices[note.voice];
    // Panning only turns down the far side: pan 0.5 gives the left half the volume and the right
    // all of it.
    const double left = voice.volume * std::min(1.0, 1.0 - voice.pan);
    const double right = voice.volume * std::min(1.0, 1.0 + voice.pan);
    const double gate = double(note.gate) / rate;
    // The release runs on past the gate and may overlap the next note; the loop drops what would
    // pass the song's end.
    const int64_t length = note.gate + int64_t(std::ceil(voice.release * rate));
    const double frequency = NoteFrequency(note.note);
    double phase = 0;
    for (int64_t i = 0; i < length && note.start + i < frames; ++i) {
      const double t = double(i) / rate;
      double value;
      if (voice.wave == Wave::kNoise) {
        value = double(NextNoise(noise)) / 2147483648.0 - 1.0;
      } else {
        value = WaveValue(voice.wave, phase);
        // The kick sweeps down from four times its pitch.
        const double f = voice.wave == Wave::kKick ? frequency * (1 + 3 * std::exp(-t * 25)) : frequency;
        // The phase is summed frame by frame because the kick's frequency changes as it sounds.
        // Keeping only the fraction holds it in the range WaveValue expects.
        phase += f / rate;
        phase -= std::floor(phase);
      }
      value *= Envelope(voice, t, gate);
      const size_t at = static_cast<size_t>(note.start + i) * 2;
      mix[at] = float(mix[at] + value * left);
      mix[at + 1] = float(mix[at + 1] + value * right);
    }
  }
  for (float& sample : mix) sample = std::clamp(sample, -1.0f, 1.0f);
  return mix;
}

}  // namespace glozmu
