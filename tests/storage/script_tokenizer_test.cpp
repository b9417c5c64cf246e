/*
 * Checks the two steps of reading a script: NextScriptLine takes a cleaned line from a memory file
 * and tells whether it is a section header, and SplitScriptLine cuts a data line into a key and
 * its values. The first is driven through Tokenize, which collects lines until the file is used
 * up; the second needs no file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace glozmu {
namespace {

struct Token {
  std::string line;
  int32_t isSection;
  bool operator==(const Token&) const = default;
};

class ScriptTokenizer : public ::testing::Test {
 protected:
  void SetUp() override { ResetMemoryFiles(); }
};

std::vector<Token> Tokenize(const std::string& text) {
  MemoryFile file;
  EXPECT_TRUE(OpenMemoryFileBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, file));
  std::vector<Token> tokens;
  // The loop asks only whether bytes are left, so a comment that ends the text yields one last
  // empty token, as in the "// last" case.
  while (file.position < file.end) {
    Token token;
    NextScriptLine(file, token.line, token.isSection);
    tokens.push_back(token);
  }
  CloseMemoryFile(file);
  return tokens;
}

TEST_F(ScriptTokenizer, LinesAreCleanedAndHeadersRecognised) {
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  };
  // Spaces around a line are dropped but a leading tab stays, and "//" cuts the line even inside a
  // value. A header needs both brackets and something between them. In the last case the first
  // piece is 200 + 1 + 54 = 255 characters, leaving 46 b's and the line feed.
  const Case cases[] = {
      {"  Fog = 0.5, 0.5 ,0.5 // grey\r\n", {{"FOG = 0.5, 0.5 ,0.5", 0}}},
      {"// only a comment\r\n   \r\nkey\r\n", {{"KEY", 0}}},
      {"[3ds]\r\n[ scene ]\r\n[]\r\n[x\r\n", {{"3DS", 1}, {" SCENE ", 1}, {"[]", 0}, {"[X", 0}}},
      {"\tname = 1\r\n", {{"\tNAME = 1", 0}}},
      {"path = c:\\a//b\r\n", {{"PATH = C:\\A", 0}}},
      {"x=1\r\n// last", {{"X=1", 0}, {"", 0}}},
      {"é=ä\r\n", {{"é=ä", 0}}},  // only a-z change case
      // Bare line feeds stay inside the line, which comes in pieces of 255.
      {std::string(200, 'a') + "\n" + std::string(100, 'b') + "\n",
       {{std::string(200, 'A') + "\n" + std::string(54, 'B'), 0}, {std::string(46, 'B') + "\n", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokenize(c.text), c.tokens) << c.text;
}

TEST_F(ScriptTokenizer, DataLinesSplitIntoKeyAndValues) {
  struct Case {
    std::string line, key;
    std::vector<std::string> values;
  };
  // The first '=' divides the line and later ones belong to the value. Nothing after it means no
  // values, while a trailing comma adds an empty one, so "A=1," has two. Spaces are trimmed, tabs
  // kept.
  const Case cases[] = {
      {"FOG = 0.5, 0.5 ,0.5", "FOG", {"0.5", "0.5", "0.5"}},
      {"A=", "A", {}},
      {"A=1,,3", "A", {"1", "", "3"}},
      {"A=1,", "A", {"1", ""}},
      {"A = 1", "A", {"1"}},
      {"A = B = C", "A", {"B = C"}},
      {"NOVALUE", "NOVALUE", {}},
      {"[]", "[]", {}},
      {"\tNAME = 1", "\tNAME", {"1"}},
      {"T = \t1\t", "T", {"\t1\t"}},
  };
  for (const Case& c : cases) {
    // Old contents must be replaced, not added to.
    std::string key = "stale";
    std::vector<std::string> values = {"stale"};
    EXPECT_EQ(SplitScriptLine(c.line, key, values), int32_t(c.values.size())) << c.line;
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
  }
  // No bound of its own on the count.
  std::string many = "V=0";
  for (int i = 1; i < 60; ++i) many += "," + std::to_string(i);
  std::string key;
  std::vector<std::string> values;
  EXPECT_EQ(SplitScriptLine(many, key, values), 60);
  EXPECT_EQ(values.back(), "59");
}

}  // namespace
}  // namespace glozmu
