// glozmu-music: builds the production's music from text scores.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "core/file_bytes.h"
#include "music/mp3_encoder.h"
#include "music/score.h"
#include "music/score_module.h"
#include "music/synth.h"

namespace {

using namespace glozmu;
using cli::Arguments;

const char kUsage[] = R"(usage: glozmu-music mp3 SCORE.txt OUT.mp3
       glozmu-music mod SCORE.txt OUT.mod

mp3  renders the score and encodes it as the show's soundtrack.
mod  writes a ProTracker module of the score, for the loading music.
Each command takes --help; --version shows the version.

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

// The bit rate named here is the one RenderMp3 sets; change them together.
const char kMp3Help[] = R"(usage: glozmu-music mp3 SCORE.txt OUT.mp3
Synthesizes the score at 44100 Hz in stereo and encodes it at 192 kbit/s with the encoder's
gapless tag: decoded, it is exactly as long as the score. The same score always gives the same
file. glozmu-music --help describes scores.
)";

const char kModHelp[] = R"(usage: glozmu-music mod SCORE.txt OUT.mod
Writes a 4-channel ProTracker module (M.K.) of the score: each voice one channel with one 8-bit
sample of its wave; noise and kick voices are sampled whole with their envelope, the others keep
only their wave, volume and note offs. Score C4 plays as ProTracker C-2; notes outside C3..B5
move by octaves into that range. Tempo times steps / 4 must be 32..255, a score has at most 4
voices, and where a pattern is shorter than 64 steps one channel must be free of note offs on its
last step. glozmu-music --help describes scores.
)";

// Reads the score, turns it into the file's bytes and writes them.
int Build(const Arguments& arguments, std::string (*render)(const Score&)) {
  // Both commands run through here and differ only in render, which turns a parsed score into the
  // output's bytes. The two paths are read unchecked, on the strength of the counts 2, 2 in kTool.
  const std::string& scorePath = arguments.positional[0];
  const std::string& outPath = arguments.positional[1];
  std::string text;
  if (!ReadFileBytes(scorePath, text)) return cli::Fail(arguments, "cannot read " + scorePath);
  std::string bytes;
  try {
    // Parsing and rendering share the try, so a ScoreError from either is reported against the
    // score file. Other exceptions are not caught here.
    bytes = render(ParseScore(text));
  } catch (const ScoreError& error) {
    const std::string where = error.line > 0 ? scorePath + ":" + std::to_string(error.line) : scorePath;
    return cli::Fail(arguments, where + ": " + error.what());
  }
  // An empty result is how render reports failure without throwing. Testing it before the write
  // keeps an empty file from replacing an earlier output.
  if (bytes.empty()) return cli::Fail(arguments, "the encoder refused " + scorePath);
  // The first moment the output path is touched: a score that fails to parse or render leaves an
  // existing file as it was.
  if (!WriteFileBytes(outPath, bytes)) return cli::Fail(arguments, "cannot write " + outPath);
  return cli::kExitSuccess;
}

// Synthesizes the samples first, then encodes them in one go; options other than the bit rate keep
// their defaults.
std::string RenderMp3(const Score& score) {
  Mp3Options options;
  options.kbps = 192;
  return EncodeMp3(RenderScore(score), options);
}

// Goes through an in-memory module, so fitting the score to the format is kept apart from laying
// out its bytes.
std::string RenderModule(const Score& score) { return WriteModule(ScoreToModule(score)); }

// A command handler receives only the arguments, so these two wrappers supply the render function
// that Build needs.
int Mp3(const Arguments& arguments) { return Build(arguments, RenderMp3); }
int Mod(const Arguments& arguments) { return Build(arguments, RenderModule); }

// Defined after the handlers because it refers to them. Each command wants exactly two paths, the
// score and the output, and takes no options of its own.
const cli::ProgramSpec kTool{
    "glozmu-music", kUsage, {{"mp3", kMp3Help, 2, 2, {}, Mp3}, {"mod", kModHelp, 2, 2, {}, Mod}}};

}  // namespace

// The value returned by Build, success or failure, is meant to reach the shell as the exit status
// by way of RunProgram.
int main(int argc, char** argv) { return cli::RunProgram(kTool, argc, argv); }
