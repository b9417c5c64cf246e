/*
 * Reads a text score line by line into a Score, and turns steps into frames and notes into
 * frequencies. The first word of a line picks its handling; one that is no keyword is taken as a
 * voice whose row goes into the last pattern opened. Voices must precede patterns, whose rows are
 * indexed by voice, and patterns must precede the song line, which turns names into indices at
 * once. The song's length is checked and the rows are padded only after the last line. The first
 * fault found ends the parse with a ScoreError.
 */
#include "music/score.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace glozmu {
namespace {

// A run of blanks separates like a single one, so no word is empty and a blank line gives an empty
// list.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// ParseVoice refuses these as voice names: ParseScore tests for keywords first, so such a voice
// could never be given a row.
bool IsKeyword(const std::string& word) {
  return word == "title" || word == "tempo" || word == "steps" || word == "voice" || word == "pattern" ||
         word == "song";
}

// The whole word must be a number: "12x" fails because strtod stops early, "1e999" because it
// overflows to infinity. Empty text, as in "volume=", needs its own test, since strtod then stops
// at the start, which is also the end. Both limits are themselves allowed.
double Number(const std::string& text, double low, double high, int line, const std::string& what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
    throw ScoreError(line, what + " \"" + text + "\" is not a number");
  if (value < low || value > high) {
    std::ostringstream message;
    message << what << " " << text << " is outside " << low << ".." << high;
    throw ScoreError(line, message.str());
  }
  return value;
}

Wave ParseWave(const std::string& word, int line) {
  static const struct {
    const char* name;
    Wave wave;
  } waves[] = {{"sine", Wave::kSine},         {"square", Wave::kSquare}, {"saw", Wave::kSaw},
               {"triangle", Wave::kTriangle}, {"noise", Wave::kNoise},   {"kick", Wave::kKick}};
  for (const auto& w : waves)
    if (word == w.name) return w.wave;
  throw ScoreError(line, "unknown wave \"" + word + "\" (sine, square, saw, triangle, noise or kick)");
}

// C4 = 60; sharps with '#', flats with 'b'; octaves 0..8.
Step ParseStep(const std::string& token, int line) {
  if (token == ".") return {};
  if (token == "-") return {Step::kOff, 0};
  if (token == "x") return {Step::kNote, 60};
  // Octaves start at C, so A and B lie at the top of theirs: A4 is 9 + 12 * 5 = 69 and Bb2 is 11 -
  // 1 + 12 * 3 = 46. An accidental may cross into the next octave: Cb4 is 59, the same as B3.
  static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  const char letter = token.empty() ? 0 : token[0];
  if (letter >= 'A' && letter <= 'G') {
    int note = semitones[letter - 'A'];
    size_t i = 1;
    if (i < token.size() && token[i] == '#')
      ++note, ++i;
    else if (i < token.size() && token[i] == 'b')
      --note, ++i;
    // Exactly one character, the octave digit, must be left, which refuses C#, C10 and C4x alike.
    if (i + 1 == token.size() && token[i] >= '0' && token[i] <= '8')
      return {Step::kNote, note + 12 * (token[i] - '0' + 1)};
  }
  throw ScoreError(line, "\"" + token + "\" is not a step (a note such as C4, F#3 or Bb2, x, . or -)");
}

int FindVoice(const Score& score, const std::string& name) {
  for (size_t i = 0; i < score.voices.size(); ++i)
    if (score.voices[i].name == name) return int(i);
  return -1;
}

int FindPattern(const Score& score, const std::string& name) {
  for (size_t i = 0; i < score.patterns.size(); ++i)
    if (score.patterns[i].name == name) return int(i);
  return -1;
}

void ParseVoice(Score& score, const std::vector<std::string>& words, int line) {
  if (words.size() < 3) throw ScoreError(line, "a voice needs a name and a wave");
  if (IsKeyword(words[1])) throw ScoreError(line, "\"" + words[1] + "\" cannot name a voice");
  if (FindVoice(score, words[1]) >= 0) throw ScoreError(line, "voice \"" + words[1] + "\" is named twice");
  // A pattern sizes its rows to the voices known when it opens, so a later voice would have no row
  // in it.
  if (!score.patterns.empty()) throw ScoreError(line, "voices come before the patterns");
  if (score.voices.size() >= kMaxVoices)
    throw ScoreError(line, "at most " + std::to_string(kMaxVoices) + " voices");
  Voice voice;
  voice.name = words[1];
  voice.wave = ParseWave(words[2], line);
  // Settings left out keep the defaults of Voice; one given twice takes the last value.
  for (size_t i = 3; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos)
      throw ScoreError(line, "\"" + words[i] + "\" is not a setting (name=value)");
    const std::string key = words[i].substr(0, equals);
    const std::string value = words[i].substr(equals + 1);
    if (key == "volume")
      voice.volume = Number(value, 0, 1, line, key);
    else if (key == "pan")
      voice.pan = Number(value, -1, 1, line, key);
    else if (key == "attack")
      voice.attack = Number(value, 0, 10, line, key);
    else if (key == "decay")
      voice.decay = Number(value, 0, 10, line, key);
    else if (key == "sustain")
      voice.sustain = Number(value, 0, 1, line, key);
    else if (key == "release")
      voice.release = Number(value, 0, 10, line, key);
    else
      throw ScoreError(line, "unknown voice setting \"" + key + "\"");
  }
  score.voices.push_back(voice);
}

void ParseRow(Score& score, const std::vector<std::string>& words, int line) {
  // Without a pattern no row is possible, so the word is reported as a keyword and not as a voice.
  if (score.patterns.empty()) throw ScoreError(line, "unknown keyword \"" + words[0] + "\"");
  const int voice = FindVoice(score, words[0]);
  if (voice < 0) throw ScoreError(line, "unknown voice \"" + words[0] + "\"");
  Pattern& pattern = score.patterns.back();
  std::vector<Step>& row = pattern.rows[voice];
  // A row that was given has at least one step, so an empty one is still free.
  if (!row.empty()) throw ScoreError(line, "voice \"" + words[0] + "\" has two rows in one pattern");
  if (words.size() < 2) throw ScoreError(line, "a row needs at least one step");
  if (words.size() - 1 > kMaxPatternSteps)
    throw ScoreError(line, "a pattern has at most " + std::to_string(kMaxPatternSteps) + " steps");
  for (size_t i = 1; i < words.size(); ++i) row.push_back(ParseStep(words[i], line));
  // Rows may differ in length until ParseScore pads them to this maximum.
  pattern.steps = std::max(pattern.steps, int(row.size()));
}

}  // namespace

// A pattern counts as often as the song plays it. The indices must be valid, which ParseScore
// ensures.
int Score::TotalSteps() const {
  int total = 0;
  for (int index : song) total += patterns[index].steps;
  return total;
}

// Rounds once from the song's start instead of adding up rounded steps, so errors do not build up.
// At tempo 120, 4 steps a beat and a rate of 44100, a step lasts 5512.5 frames: step 1 starts at
// 5513 and step 2 at 11025.
int64_t Score::StepFrame(int64_t step, int rate) const {
  return std::llround(double(step) * rate * 60.0 / (tempo * stepsPerBeat));
}

// Twelve semitones double the frequency: note 60 lies 9 below A4 and gives about 261.6 Hz.
double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Score ParseScore(std::string_view text) {
  Score score;
  bool songGiven = false;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // When the last line has no newline, this steps past the end of the text and the loop stops.
    at = end + 1;
    ++lineNumber;
    // A comment starts with a word that starts with '#' (C#4 is a note).
    for (size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
        line = line.substr(0, hash);
        break;
      }
    }
    // Words splits at spaces and tabs alone, so the CR of a CRLF line would stick to the last
    // word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& key = words[0];
    if (key == "title") {
      // Taken from the line and not from the words, so blanks inside the title stay as typed. The
      // first "title" found is the keyword itself, as only blanks can come before it.
      std::string_view rest = line.substr(line.find("title") + 5);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      score.title = std::string(rest);
    } else if (key == "tempo" || key == "steps") {
      if (words.size() != 2) throw ScoreError(lineNumber, key + " takes one number");
      if (!score.patterns.empty()) throw ScoreError(lineNumber, key + " comes before the patterns");
      if (key == "tempo")
        score.tempo = Number(words[1], 20, 400, lineNumber, key);
      else
        score.stepsPerBeat = int(Number(words[1], 1, 16, lineNumber, key));
      // The conversion to int cuts the fraction, so 4.5 would pass as 4 without this comparison.
      if (key == "steps" && double(score.stepsPerBeat) != std::strtod(words[1].c_str(), nullptr))
        throw ScoreError(lineNumber, "steps takes a whole number");
    } else if (key == "voice") {
      ParseVoice(score, words, lineNumber);
    } else if (key == "pattern") {
      if (words.size() != 2) throw ScoreError(lineNumber, "a pattern needs one name");
      if (score.voices.empty()) throw ScoreError(lineNumber, "a pattern needs the voices first");
      if (FindPattern(score, words[1]) >= 0)
        throw ScoreError(lineNumber, "pattern \"" + words[1] + "\" is named twice");
      if (score.patterns.size() >= kMaxPatterns)
        throw ScoreError(lineNumber, "at most " + std::to_string(kMaxPatterns) + " patterns");
      // A pattern is complete only when the next one opens or the text ends, hence the same test
      // again after the loop.
      if (!score.patterns.empty() && score.patterns.back().steps == 0)
        throw ScoreError(lineNumber, "pattern \"" + score.patterns.back().name + "\" has no rows");
      Pattern pattern;
      pattern.name = words[1];
      // A voice that gets no row here keeps an empty one, which the padding at the end fills with
      // holds that start no note.
      pattern.rows.resize(score.voices.size());
      score.patterns.push_back(std::move(pattern));
    } else if (key == "song") {
      if (songGiven) throw ScoreError(lineNumber, "the song is given twice");
      songGiven = true;
      if (words.size() < 2) throw ScoreError(lineNumber, "the song needs at least one pattern");
      if (words.size() - 1 > kMaxSongLength)
        throw ScoreError(lineNumber, "a song plays at most " + std::to_string(kMaxSongLength) + " patterns");
      for (size_t i = 1; i < words.size(); ++i) {
        // Finds only patterns opened above this line. The last of them can still gain rows below
        // it, so the song's length is not measured here.
        const int index = FindPattern(score, words[i]);
        if (index < 0) throw ScoreError(lineNumber, "unknown pattern \"" + words[i] + "\"");
        score.song.push_back(index);
      }
    } else {
      ParseRow(score, words, lineNumber);
    }
  }
  if (!score.patterns.empty() && score.patterns.back().steps == 0)
    throw ScoreError(lineNumber, "pattern \"" + score.patterns.back().name + "\" has no rows");
  // A song line names at least one pattern and each pattern has a step by now, so from here on the
  // song is not empty.
  if (!songGiven) throw ScoreError(0, "the score has no song line");
  // Rendering holds the whole song in memory.
  const double seconds = score.TotalSteps() * 60.0 / (score.tempo * score.stepsPerBeat);
  // The limits on patterns and steps do not keep a song short enough: 128 plays of 64 steps at
  // tempo 120 and 4 steps a beat last 8192 * 0.125 = 1024 seconds.
  if (seconds > kMaxSongSeconds) {
    std::ostringstream message;
    message << "the song lasts " << seconds << " s, more than " << kMaxSongSeconds;
    throw ScoreError(0, message.str());
  }
  // Short rows go on as they are (".") to the pattern's end.
  for (Pattern& pattern : score.patterns)
    for (std::vector<Step>& row : pattern.rows) row.resize(pattern.steps);
  return score;
}

}  // namespace glozmu
