// The music builder's text score: a tempo, a few synthesized voices, patterns of steps and the
// order in which the song plays them. The format is described in glozmu-music --help.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

enum class Wave { kSine, kSquare, kSaw, kTriangle, kNoise, kKick };

struct Voice {
  std::string name;
  Wave wave = Wave::kSine;
  double volume = 0.5;    // 0..1
  double pan = 0;         // -1 left .. 1 right
  double attack = 0.005;  // seconds
  double decay = 0.1;     // seconds
  double sustain = 0.7;   // level 0..1
  double release = 0.05;  // seconds
};

// One step of one voice: a note (MIDI number), a note off, or nothing new.
struct Step {
  enum Kind : uint8_t { kHold, kNote, kOff } kind = kHold;
  int note = 0;
};

struct Pattern {
  std::string name;
  int steps = 0;                        // the longest row
  std::vector<std::vector<Step>> rows;  // one per voice (empty: silent), each `steps` long
};

struct Score {
  std::string title;
  double tempo = 120;  // beats per minute
  int stepsPerBeat = 4;
  std::vector<Voice> voices;
  std::vector<Pattern> patterns;
  std::vector<int> song;  // pattern indices

  int TotalSteps() const;
  // Sample frame at which a step starts; the song's length is StepFrame(TotalSteps()).
  int64_t StepFrame(int64_t step, int rate) const;
};

inline constexpr int kMaxVoices = 16;
inline constexpr int kMaxPatternSteps = 64;
inline constexpr int kMaxPatterns = 64;
inline constexpr int kMaxSongLength = 128;
inline constexpr int kMaxSongSeconds = 600;

// A fault in a score, with the line it was found on (0: the score as a whole).
struct ScoreError : std::runtime_error {
  ScoreError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

// Raises ScoreError for anything that is not a complete, playable score.
Score ParseScore(std::string_view text);

// Frequency of a MIDI note (A4 = 69 = 440 Hz).
double NoteFrequency(int note);

}  // namespace glozmu
