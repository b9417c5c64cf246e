// glozmu-music: builds the production's music from text scores.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/file_bytes.h"
#include "music/mp3_encoder.h"
#include "music/score.h"
#include "music/score_module.h"
#include "music/synth.h"

namespace {

const char kHelp[] = R"(Usage: glozmu-music mp3 SCORE.txt OUT.mp3
       glozmu-music mod SCORE.txt OUT.mod

mp3  synthesizes the score at 44100 Hz in stereo and encodes it at 192 kbit/s with the
     encoder's gapless tag: decoded, it is exactly as long as the score. The same score always
     gives the same file.
mod  writes a 4-channel ProTracker module (M.K.) of the score: each voice one channel with one
     8-bit sample of its wave; noise and kick voices are sampled whole with their envelope,
     the others keep only their wave, volume and note offs. Score C4 plays as ProTracker C-2;
     notes outside C3..B5 move by octaves into that range. Tempo times steps / 4 must be
     32..255, a score has at most 4 voices, and where a pattern is shorter than 64 steps one
     channel must be free of note offs on its last step.

A score is a text file, one statement a line; a word that starts with '#' starts a comment:

  title Night drive           the module's title (20 characters)
  tempo 120                   beats per minute, 20..400 (default 120)
  steps 4                     steps per beat, 1..16 (default 4)
  voice NAME WAVE [SETTING=VALUE ...]
                              WAVE: sine, square, saw, triangle, noise or kick
                              volume=0..1 (0.5)  pan=-1..1 (0, -1 left)
                              attack=S (0.005) decay=S (0.1) sustain=0..1 (0.7)
                              release=S (0.05), seconds 0..10
  pattern NAME                starts a pattern; the rows follow, one per voice:
  NAME STEP STEP ...          a voice's steps: a note (C4, F#3, Bb2; octaves 0..8,
                              A4 = 440 Hz), x (C4; a kick plays it as its pitch),
                              . (nothing new: the note goes on), - (note off)
  song NAME NAME ...          the patterns in the order they play (last line)

A note sounds from its step to the next note or note off of its row or to the pattern's end,
then fades over its release. A pattern is as long as its longest row (at most 64 steps);
shorter rows are filled with ".". At most 16 voices, 64 patterns and 128 song entries. The song
lasts (steps played) * 60 / (tempo * steps per beat) seconds, at most 600.

  tempo 128
  voice bass saw volume=0.4 sustain=0.5 release=0.1
  voice kick kick volume=0.9 decay=0.25 sustain=0
  pattern A
  kick x . . . x . . . x . . . x . . .
  bass C2 . C2 . G1 . A#1 . C2 . . - G1 . A#1 .
  song A A A A
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const bool mp3 = argc == 4 && !std::strcmp(argv[1], "mp3");
  const bool mod = argc == 4 && !std::strcmp(argv[1], "mod");
  if (argc >= 3 && (!std::strcmp(argv[2], "--help") || !std::strcmp(argv[2], "-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (!mp3 && !mod) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  std::string text;
  if (!glozmu::ReadFileBytes(argv[2], text)) {
    std::fprintf(stderr, "glozmu-music: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string bytes;
  try {
    const glozmu::Score score = glozmu::ParseScore(text);
    if (mp3) {
      glozmu::Mp3Options options;
      options.kbps = 192;
      bytes = glozmu::EncodeMp3(glozmu::RenderScore(score), options);
      if (bytes.empty()) {
        std::fprintf(stderr, "glozmu-music: the MP3 encoder refused %s\n", argv[2]);
        return 1;
      }
    } else {
      bytes = glozmu::WriteModule(glozmu::ScoreToModule(score));
    }
  } catch (const glozmu::ScoreError& error) {
    if (error.line > 0)
      std::fprintf(stderr, "glozmu-music: %s:%d: %s\n", argv[2], error.line, error.what());
    else
      std::fprintf(stderr, "glozmu-music: %s: %s\n", argv[2], error.what());
    return 1;
  }
  if (!glozmu::WriteFileBytes(argv[3], bytes)) {
    std::fprintf(stderr, "glozmu-music: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
