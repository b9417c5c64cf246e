/*
 * Translates texture programs between their in-memory records and a line-based text, in both
 * directions. ParseProgramText cuts lines into tokens, finds the operation and its argument slots
 * in the engine's operation table and fills the records; ProgramText walks the records and prints
 * names from the same table. The two are kept as inverses: values are printed so that their bits
 * survive, and operations beyond a record's count are printed too. A change to the syntax
 * therefore concerns both functions and the help text.
 */
#include "program_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "texgen/texture_program.h"

namespace glozmu {

const char* const kProgramTextFormat =
    "A program is five records, run in order 0 to 4, each its operations in order:\n"
    "\n"
    "  # clouds over a checker board (a '#' starts a comment)\n"
    "  [record 0]\n"
    "  FractalNoise layer=1 step=32 seed=7 levels=256 persistence=140 octaves=5\n"
    "  Checker layer=2 width=16 height=16 red1=40 green1=40 blue1=90 red2=200 green2=200 blue2=255\n"
    "  Mix a=1 b=2 dst=4 fa=0.6 fb=0.5\n"
    "\n"
    "Each record section, [record 0] to [record 4], appears at most once; a missing one has no\n"
    "operations. An operation line is an operation's name (any case) or its number, then\n"
    "NAME=VALUE arguments in any order; arguments left out are 0, and p0 .. p9 name the ten stored\n"
    "values by position. Values are decimal numbers, stored as 32-bit floats; whole-number\n"
    "arguments are truncated toward zero and flags are on when exactly 1. 0x followed by eight\n"
    "hex digits gives a float's bits. A record holds at most 100 operations; count=N sets how many\n"
    "of them run (default: all of them). Layers are 0 to 5; the picture is layer 4, layer 5 is\n"
    "the operations' scratch space. Each layer is SIZE x SIZE pixels of red, green and blue.\n";

namespace {

// The carriage return counts as a blank, so files with CRLF line ends parse the same.
constexpr std::string_view kBlanks = " \t\r";

// Folds A to Z only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Comparing bits tells -0.0 (0x80000000) from 0.0, which compare equal as floats.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

std::string ValueText(float value) {
  char text[32];
  // As decimal text a NaN would lose its payload bits, so it is written in the 0x form that
  // ParseValue reads back.
  if (std::isnan(value)) {
    std::snprintf(text, sizeof text, "0x%08x", Bits(value));
    return text;
  }
  // Without a precision, to_chars gives the shortest text that reads back to the same float. It
  // adds no terminator, hence the end pointer.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool ParseValue(std::string_view text, float& value) {
  const char* end = text.data() + text.size();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint32_t bits = 0;
    const auto result = std::from_chars(text.data() + 2, end, bits, 16);
    // Ten characters are 0x and eight digits. The length test catches extra leading zeros, which
    // from_chars would accept; 0x3f800000 gives 1.0.
    if (result.ec != std::errc() || result.ptr != end || text.size() > 10) return false;
    std::memcpy(&value, &bits, 4);
    return true;
  }
  const auto result = std::from_chars(text.data(), end, value);
  // The whole text must be used, so 1.5x is refused, and so is a number beyond the float range
  // such as 1e99.
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseWhole(std::string_view text, int32_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// The tokens are views into the line, so the text behind it must outlive them.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  for (size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    // When no blank follows, find_first_of returns npos, and min turns that into the end of the
    // line.
    const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    tokens.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return tokens;
}

// Names go first, then numbers. A number missing from the table is accepted with kUnknown, which
// has no argument names and an opcode of 0, so callers must use the opcode parameter, not the
// entry's. Only text that is neither gives nullptr.
const TextureOperationInfo* OperationNamed(std::string_view name, int32_t& opcode) {
  for (const TextureOperationInfo& op : TextureOperations())
    if (Lower(op.name) == Lower(name)) {
      opcode = op.opcode;
      return &op;
    }
  if (!ParseWhole(name, opcode)) return nullptr;
  static const TextureOperationInfo kUnknown{0, "", {}, nullptr};
  const TextureOperationInfo* known = FindTextureOperation(opcode);
  return known ? known : &kUnknown;
}

// The slot of an argument: its name in the operation's list, or p0 .. p9.
int32_t Slot(const TextureOperationInfo& op, std::string_view name) {
  for (int32_t k = 0; k < kOperationParameters; ++k)
    if (op.arguments[size_t(k)] != nullptr && Lower(op.arguments[size_t(k)]) == Lower(name)) return k;
  // Reached when no name matched, so an operation's own argument name takes precedence over the
  // positional form.
  if (name.size() == 2 && (name[0] == 'p' || name[0] == 'P') && name[1] >= '0' && name[1] <= '9')
    return name[1] - '0';
  return -1;
}

std::string ArgumentList(const TextureOperationInfo& op) {
  std::string list;
  for (const char* name : op.arguments)
    if (name != nullptr) list += std::string(list.empty() ? "" : ", ") + name;
  return list.empty() ? "p0 .. p9" : list + " (or p0 .. p9)";
}

}  // namespace

bool ParseProgramText(std::string_view text, TextureProgram& program, std::string& error) {
  // Clears everything first, which is what makes omitted records and arguments 0. After a failure
  // the program holds whatever was read up to that line.
  program = TextureProgram{};
  int lineNumber = 0, record = -1;
  bool seen[kProgramRecords] = {}, counted = false;
  int32_t listed = 0;
  const auto fail = [&](const std::string& message) {
    error = std::to_string(lineNumber) + ": " + message;
    return false;
  };
  const auto finishRecord = [&] {
    // Without a count line, the number of listed operations becomes the count. This must run
    // before a new header resets listed, and once more after the last line.
    if (record >= 0 && !counted) program.records[record].count = listed;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    // Cuts the comment before tokenizing, so a line holding just a comment is skipped as empty.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (tokens[0].front() == '[') {
      const size_t first = line.find_first_not_of(kBlanks), last = line.find_last_not_of(kBlanks);
      const std::string_view header = line.substr(first, last + 1 - first);
      // The brackets are removed before splitting, so [ record 2 ] is accepted as well. A missing
      // closing bracket gives no tokens and fails below.
      const std::vector<std::string_view> inside = header.back() == ']'
                                                       ? Tokens(header.substr(1, header.size() - 2))
                                                       : std::vector<std::string_view>{};
      int32_t number = -1;
      // The range is checked before number is used as an index into seen and the records.
      if (inside.size() != 2 || Lower(inside[0]) != "record" || !ParseWhole(inside[1], number) ||
          number < 0 || number >= kProgramRecords)
        return fail("a section is [record N] with N from 0 to 4");
      if (seen[number]) return fail("record " + std::to_string(number) + " appears twice");
      finishRecord();
      seen[number] = true;
      record = number;
      listed = 0;
      counted = false;
      continue;
    }
    if (record < 0) return fail("an operation before the first [record N]");
    TextureProgramRecord& target = program.records[record];
    // Taken as a count only when it stands alone on its line; it may come before or after the
    // operations.
    if (tokens.size() == 1 && Lower(tokens[0].substr(0, 6)) == "count=") {
      if (counted) return fail("a second count");
      if (!ParseWhole(tokens[0].substr(6), target.count)) return fail("count takes a whole number");
      counted = true;
      continue;
    }
    int32_t opcode = 0;
    const TextureOperationInfo* op = OperationNamed(tokens[0], opcode);
    if (op == nullptr) return fail("unknown operation " + Quoted(tokens[0]));
    // Guards the fixed arrays written just below, where index kRecordOperations would be out of
    // bounds.
    if (listed == kRecordOperations)
      return fail("more than 100 operations in record " + std::to_string(record));
    target.opcodes[listed] = opcode;
    bool given[kOperationParameters] = {};
    for (size_t t = 1; t < tokens.size(); ++t) {
      const size_t equals = tokens[t].find('=');
      const std::string_view name = tokens[t].substr(0, equals);
      // A token without an equals sign gets slot -1 and fails here, so the value below is cut at a
      // real position.
      const int32_t slot = equals == std::string_view::npos ? -1 : Slot(*op, name);
      if (slot < 0)
        return fail(Quoted(tokens[t]) + ": " + std::string(tokens[0]) + " takes NAME=VALUE with " +
                    ArgumentList(*op));
      // Tracked by slot, so a value given once by name and once as p0 .. p9 is caught too.
      if (given[slot]) return fail(Quoted(name) + " is given twice");
      given[slot] = true;
      const std::string_view value = tokens[t].substr(equals + 1);
      if (!ParseValue(value, target.parameters[listed][slot]))
        return fail(Quoted(value) + " is not a number");
    }
    ++listed;
  }
  finishRecord();
  return true;
}

std::string ProgramText(const TextureProgram& program) {
  std::string out = "# glozmu texture program\n";
  for (int32_t r = 0; r < kProgramRecords; ++r) {
    const TextureProgramRecord& record = program.records[r];
    int32_t last = 0;
    for (int32_t i = 0; i < kRecordOperations; ++i) {
      // Finds the last entry with any bit set. An opcode of 0 with a nonzero argument still
      // counts, so it is not lost.
      bool used = record.opcodes[i] != 0;
      for (float value : record.parameters[i]) used = used || Bits(value) != 0;
      if (used) last = i + 1;
    }
    // With five stored operations and a count of 2, all five are listed, count=2 is printed and
    // the third is preceded by the "not run" remark. A count of 150 lists 100 and is printed as
    // 150.
    const int32_t listed = std::max(last, std::clamp(record.count, 0, kRecordOperations));
    if (listed == 0 && record.count == 0) continue;
    out += "\n[record " + std::to_string(r) + "]\n";
    if (record.count != listed) out += "count=" + std::to_string(record.count) + "\n";
    for (int32_t i = 0; i < listed; ++i) {
      if (i == record.count) out += "# not run:\n";
      const TextureOperationInfo* op = FindTextureOperation(record.opcodes[i]);
      out += op ? op->name : std::to_string(record.opcodes[i]);
      for (int32_t k = 0; k < kOperationParameters; ++k) {
        const float value = record.parameters[i][k];
        const char* name = op ? op->arguments[size_t(k)] : nullptr;
        if (name != nullptr)
          out += std::string(" ") + name + "=" + ValueText(value);
        else if (Bits(value) != 0)
          out += " p" + std::to_string(k) + "=" + ValueText(value);
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace glozmu
