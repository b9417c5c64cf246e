/*
 * Runs the glozmu-sqp program through its three commands: build turns a JSON description into a
 * project file, dump prints the model the player reads from such a file, and source turns the file
 * back into a description. The tests chain them and compare the ends: build then dump against
 * expected values, and build, source, build against the first file's dump. Files are compared as
 * dumped models and not as bytes. The remaining tests feed it bad descriptions, a file cut short
 * and hand-made bytes beyond ASCII.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "project/sequencer_project.h"
#include "project/sqp_bytes.h"

namespace glozmu {
namespace {

using nlohmann::json;
using testing::ToolRun;

ToolRun Sqp(const testing::TempDir& dir, const std::string& arguments) {
  return testing::RunTool(dir, "glozmu-sqp", arguments);
}

// Built, then dumped: the model the player loads, in frames.
TEST(SqpTool, DumpOfABuiltFileGivesBackWhatWasWritten) {
  testing::TempDir dir;
  // Times are given in seconds and names in lower case, while the dump shows frames and capitals.
  // Many fields are left out so that the defaults show as well.
  const std::string source = R"({
    "start": 0.125, "end": 95.5, "name": "velkarin", "markers": [0.375, 1],
    "tracks": [
      {"name": "intro", "start": 2, "offset": 0.25, "length": 4.9833, "layer": 3, "speed": 0.3,
       "clips": [{"family": "scene3d", "command": "Render", "params": [
         {"name": "name", "text": "city"},
         {"name": "X", "kind": "spline", "keys": [[0, 0], [0.5, 5], [1, 10]], "minimum": -3, "maximum": 8.5,
          "phase": 180, "value": 0.1, "frequency": 2, "amplitude": -4, "bias": 1e-3},
         {"name": "GLOW", "kind": 100, "frequency": 0.5},
         {"name": "ANY", "kind": 7}]}]},
      {"start": 10, "length": 1, "layer": 255, "enabled": false}
    ]})";
  ASSERT_EQ(
      Sqp(dir, "build " + dir.Write("show.json", source).string() + " " + (dir.path() / "show.sqp").string())
          .status,
      0);
  const ToolRun dump = Sqp(dir, "dump " + (dir.path() / "show.sqp").string());
  ASSERT_EQ(dump.status, 0) << dump.err;
  json model = json::parse(dump.out);

  // Degrees to radians with the ten-digit pi.
  json& x = model["tracks"][0]["clips"][0]["params"][1];
  // Compared as a float because the dump prints the stored value, which has fewer digits than the
  // constant. The field is then removed, since the expected parameter below does not list it.
  EXPECT_EQ(x["phase"].get<float>(), float(3.1415926536));
  x.erase("phase");

  // A key without a tension gets 0.5. The middle key's tangent is the step between its neighbours
  // times that, (10 - 0) * 0.5 = 5, and the two end keys have none.
  const json key = {{"tension", 0.5}, {"value", {0, 0, 0}}, {"tangent", {0, 0, 0}}};
  json keys = {key, key, key};
  keys[0]["frame"] = 0;
  keys[1]["frame"] = 150;
  keys[1]["value"][0] = 5;
  keys[1]["tangent"][0] = 5;
  // Positions are spread over the length plus one: for 299 frames, position 0.5 falls on 150 and
  // position 1 on 300, one past the length.
  keys[2]["frame"] = 300;
  keys[2]["value"][0] = 10;
  // Builds a parameter with nothing set: zeros, no text, no keys, and limits of -1e30 and 1e30,
  // wide enough not to clamp ordinary values.
  const auto param = [](const char* name, int kind) {
    return json{{"name", name},    {"kind", kind}, {"value", 0},           {"frequency", 0},
                {"amplitude", 0},  {"bias", 0},    {"phase", 0},           {"minimum", -1e30},
                {"maximum", 1e30}, {"text", ""},   {"keys", json::array()}};
  };
  json name = param("NAME", 0);
  name["text"] = "CITY";
  json glow = param("GLOW", 100);
  glow["frequency"] = 0.5;
  // Seconds become frames at 60 a second, and halves go to the even number: 0.125 s is 7.5 and
  // becomes 8, while 0.375 s is 22.5 and becomes 22. The length 4.9833 s is 298.998 and becomes
  // 299.
  const json expected = {{"startFrame", 8},
                         {"endFrame", 5730},
                         {"name", "VELKARIN"},
                         {"markerCount", 2},
                         {"markers", {22, 60}},
                         {"trackCount", 2},
                         {"tracks",
                          {{{"start", 120},
                            {"length", 299},
                            {"offset", 15},
                            {"layer", 3},
                            {"speed", 0.3},
                            {"enabled", true},
                            {"clips",
                             {{{"family", "SCENE3D"},
                               {"command", "RENDER"},
                               {"params",
                                {name,
                                 {{"name", "X"},
                                  {"kind", 2},
                                  {"value", 0.1},
                                  {"frequency", 2},
                                  {"amplitude", -4},
                                  {"bias", 1e-3},
                                  {"minimum", -3},
                                  {"maximum", 8.5},
                                  {"text", ""},
                                  {"keys", keys}},
                                 glow,
                                 param("ANY", 7)}}}}}},
                           {{"start", 600},
                            {"length", 60},
                            {"offset", 0},
                            {"layer", 255},
                            {"speed", 1},
                            {"enabled", false},
                            {"clips", json::array()}}}}};
  // Whole numbers and decimals compare equal in this JSON library, so a 0 here also matches 0.0.
  // On failure the message lists just the differing fields as a patch.
  EXPECT_EQ(model, expected) << json::diff(model, expected).dump(1);
}

// source gives back a description that builds the same project, in readable numbers.
TEST(SqpTool, SourceRebuildsTheSameProject) {
  testing::TempDir dir;
  // The values are ones a rewrite could easily lose: negative times, a negative zero, numbers
  // close to the float limits, 0.999 next to the last key, and a track whose keys reach neither 0
  // nor 1.
  const std::string source = R"({
    "start": 0.125, "end": 4.98, "name": "x", "markers": [-0.5],
    "tracks": [{"start": 1.1, "offset": -2, "length": 4.98, "layer": 9, "speed": 0.3, "enabled": false,
      "clips": [{"family": "GL", "command": "A", "params": [
        {"name": "Y", "kind": "linear", "keys": [[0, 1], [0.999, 2], [1, 3]], "phase": 544.1, "text": "t"},
        {"name": "Z", "kind": 3, "value": 0.1, "frequency": 1e-7, "amplitude": 3e38, "bias": -0.0,
         "minimum": -2, "maximum": 2}]}]},
      {"length": 0, "clips": [{"params": [{"kind": 2, "keys": [[0.3, 1], [0.6, 2]]}]}]}]})";
  const std::string first = (dir.path() / "first.sqp").string();
  const std::string second = (dir.path() / "second.sqp").string();
  ASSERT_EQ(Sqp(dir, "build " + dir.Write("first.json", source).string() + " " + first).status, 0);
  const ToolRun decompiled = Sqp(dir, "source " + first);
  ASSERT_EQ(decompiled.status, 0) << decompiled.err;
  const json again = json::parse(decompiled.out);
  // The inner key at 0.999 lands on frame 300 like the last one, yet stays a position the player
  // reads on from; times come back as short decimals.
  EXPECT_EQ(again["tracks"][0]["clips"][0]["params"][0]["keys"], json::parse("[[0, 1], [0.999, 2], [1, 3]]"));
  // 4.98 s is 298.8 frames and is stored as 299, which is exactly 4.98333... s. The source prints
  // a short decimal that still rounds to the same frame.
  EXPECT_EQ(again["tracks"][0]["length"], 4.98);
  EXPECT_EQ(again["start"], 0.13);  // frame 8, like 0.125
  ASSERT_EQ(Sqp(dir, "build " + dir.Write("second.json", decompiled.out).string() + " " + second).status, 0);
  // The two descriptions may differ in their numbers, 0.125 against 0.13 for one, so the projects
  // are compared by what the player would read from them.
  EXPECT_EQ(Sqp(dir, "dump " + first).out, Sqp(dir, "dump " + second).out);
}

TEST(SqpTool, BuildRefusesWhatThePlayerWouldMisread) {
  // Several cases sit just past values accepted elsewhere: layer 255 builds and 256 does not,
  // kinds 7 and 100 build as plain numbers and 256 does not, and 3e38 fits a float where 1e39 does
  // not. The messages give the path to the faulty field, so the tests compare that path too.
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {R"({"tracks": [{"layer": 256}]})", "tracks[0].layer"},
      {R"({"tracks": [{"clips": [{"params": [{"keys": [[1, 0], [0.5, 1]]}]}]}]})",
       "tracks[0].clips[0].params[0].keys[0]: only the last key"},
      {R"({"tracks": [{"lenght": 3}]})", "tracks[0]: unknown field \"lenght\""},
      {R"({"name": "a\rb"})", "name: a carriage return"},
      {R"({"tracks": [{"clips": [{"params": [{"kind": "cosine"}]}]}]})", "tracks[0].clips[0].params[0].kind"},
      {R"({"tracks": [{"clips": [{"params": [{"kind": 256}]}]}]})", "tracks[0].clips[0].params[0].kind"},
      {R"({"end": "soon"})", "end: expected a finite number"},
      // Past the player's 32-bit floats: read back as infinity.
      {R"({"tracks": [{"clips": [{"params": [{"kind": "sine", "phase": 1e60}]}]}]})",
       "params[0].phase: expected a number within the 32-bit float range"},
      {R"({"tracks": [{"clips": [{"params": [{"keys": [[0, 1e39]]}]}]}]})",
       "params[0].keys[0]: expected a number within the 32-bit float range"},
      {R"({"tracks": [{"speed": -1e39}]})", "tracks[0].speed: expected a number within"},
      {R"({"tracks": [{"clips": [{"params": [{"keys": [[0]]}]}]}]})", "keys[0]: expected [position, value]"},
      {R"({"tracks": )", "parse error"},
      {R"({"tracks": [{"clips": [{"command": "5 \u20ac"}]}]})",
       "tracks[0].clips[0].command: the character U+20AC is not a byte"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const ToolRun run = Sqp(
        dir, "build " + dir.Write("bad.json", c.source).string() + " " + (dir.path() / "bad.sqp").string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // 256 keys do not fit the count byte.
  json many = json::array();
  // The positions run from 0 to 0.255 in rising order, each valid by itself, so the number of keys
  // is the one thing to refuse.
  for (int i = 0; i < 256; ++i) many.push_back({i / 1000.0, 0});
  // The extra pair of braces at each level wraps a single object in an array; without it the
  // library would build an object in place of the list.
  const json source = {{"tracks", {{{"clips", {{{"params", {{{"keys", many}}}}}}}}}}};
  const ToolRun run = Sqp(dir, "build " + dir.Write("many.json", source.dump()).string() + " " +
                                   (dir.path() / "many.sqp").string());
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("more than 255"), std::string::npos) << run.err;
}

TEST(SqpTool, DumpShowsAShortFileAsFarAsItGoes) {
  testing::TempDir dir;
  const std::string source =
      R"({"end": 1, "tracks": [{"layer": 4, "clips": [{"family": "GL"}]}, {"layer": 5}]})";
  ASSERT_EQ(Sqp(dir, "build " + dir.Write("s.json", source).string() + " " + (dir.path() / "s.sqp").string())
                .status,
            0);
  const std::string bytes = testing::ReadFileBytes(dir.path() / "s.sqp");
  // Three bytes are missing at the end, which falls in the second track. The first track and the
  // header are still complete.
  const ToolRun run = Sqp(dir, "dump " + dir.Write("cut.sqp", bytes.substr(0, bytes.size() - 3)).string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ends early"), std::string::npos);
  // The run fails, yet its output must still parse as JSON: what was read is printed, and the
  // error goes to the other stream.
  const json model = json::parse(run.out);
  EXPECT_EQ(model["endFrame"], 60);
  ASSERT_EQ(model["tracks"].size(), 1u);
  // The count is that of the tracks actually read. The description had two, so the number in the
  // file cannot simply be repeated.
  EXPECT_EQ(model["trackCount"], 1);
  EXPECT_EQ(model["tracks"][0]["clips"][0]["family"], "GL");
}

// Texts are bytes (the editor writes accented letters as single bytes): JSON shows byte b as
// U+00bb, and build writes it back as that byte.
TEST(SqpTool, TextBytesSurviveDumpSourceAndBuild) {
  testing::TempDir dir;
  testing::SqpBytes file;
  // The file is written byte by byte without the build command, so the dump is checked on its own
  // before build takes part. The calls append in file order: header, track, clip, parameter. In
  // these literals each hex escape is followed by a character that is no hex digit; C++ would
  // otherwise draw it into the escape.
  file.Header(0, 1, "\xC9T\xC9", {}, 1).Track(0, 0, 1, 2, 1, true, 1).Clip("GL", "D\xE4MPF \xFF OK", 1);
  testing::SqpBytes::Param parameter;
  parameter.name = "T\x80XT";
  parameter.text = "\x01\x7F\xA0\xFF";
  file.Parameter(parameter);
  const std::string original = dir.Write("original.sqp", file.bytes).string();

  const ToolRun dump = Sqp(dir, "dump " + original);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const json model = json::parse(dump.out);
  EXPECT_EQ(model["name"], "\u00c9T\u00c9");
  const json& clip = model["tracks"][0]["clips"][0];
  EXPECT_EQ(clip["command"], "D\u00e4MPF \u00ff OK");
  EXPECT_EQ(clip["params"][0]["name"], "T\u0080XT");
  // Control characters and bytes from 0x80 up are treated like letters: byte 0xA0 is shown as
  // U+00A0, and nothing is dropped or replaced.
  EXPECT_EQ(clip["params"][0]["text"], "\u0001\u007f\u00a0\u00ff");

  const ToolRun source = Sqp(dir, "source " + original);
  ASSERT_EQ(source.status, 0) << source.err;
  const std::string rebuilt = (dir.path() / "rebuilt.sqp").string();
  ASSERT_EQ(Sqp(dir, "build " + dir.Write("source.json", source.out).string() + " " + rebuilt).status, 0);
  const std::string bytes = testing::ReadFileBytes(rebuilt);
  // Each text is searched for together with the carriage return and line feed that end it in the
  // file, so a byte added or lost at its end is noticed. The same ending is why build refuses a
  // carriage return inside a name.
  for (const char* text : {"\xC9T\xC9\r\n", "D\xE4MPF \xFF OK\r\n", "T\x80XT\r\n", "\x01\x7F\xA0\xFF\r\n"})
    EXPECT_NE(bytes.find(text), std::string::npos) << text;
  // The byte search covers the four texts; comparing the dumps covers the rest of the model.
  EXPECT_EQ(Sqp(dir, "dump " + rebuilt).out, dump.out);
}

}  // namespace
}  // namespace glozmu
