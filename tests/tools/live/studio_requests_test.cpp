// The studio's requests, handled as the HTTP shell hands them over: curves from the player's own
// evaluation (the spectrum heard through the player's sound system), edits checked by the project
// compiler and written whole, and the Host, Origin and path rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/rounding.h"
#include "live_editor.h"
#include "project/band_levels.h"
#include "project/parameter_curves.h"
#include "project_json.h"
#include "sound/sound.h"
#include "studio_requests.h"
#include "support/music_fixture.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::ReadFileBytes;

// The same number is spelled out in the default Host and Origin of Request and in the case table
// of the foreign host test. Changing it here alone would turn their expected 200s into 403s.
constexpr uint16_t kPort = 8123;

// Track 0 animates one parameter of each kind on its own time (offset and speed); track 1 hears
// the music from the show's start.
const char kShow[] = R"({
 "start": 0.0,
 "end": 3.0,
 "name": "studio",
 "tracks": [
  {"name": "kinds", "start": 0.5, "offset": 0.1, "length": 2.0, "layer": 2, "speed": 1.5, "clips": [
   {"family": "GL", "command": "FULLSCREENPOLY", "params": [
    {"name": "R", "value": 0.25},
    {"name": "G", "kind": "linear", "keys": [[0, 0], [0.4, 1], [1, 0.2]]},
    {"name": "B", "kind": "spline", "keys": [[0, 0], [0.4, 1], [1, 0.2]]},
    {"name": "A", "kind": "sine", "frequency": 3, "amplitude": 2, "bias": 0.5, "phase": 45,
     "minimum": -1, "maximum": 1}]}]},
  {"name": "beat", "start": 0, "length": 2.5, "layer": 1, "clips": [
   {"family": "GL", "command": "FULLSCREENPOLY", "params": [
    {"name": "R", "kind": "spectrum", "frequency": 0.0454, "amplitude": 1, "bias": 0, "phase": 0.02,
     "minimum": 0, "maximum": 100}]}]}
 ]
})";

// Compiles a JSON description and reads the bytes back as the player does, which gives the tests a
// model that owes nothing to the studio's own copy. A failed read is recorded with EXPECT_TRUE
// because a function that returns a value cannot use ASSERT_TRUE; the caller then goes on with
// whatever the reader filled in.
SequencerProject Built(const std::string& source) {
  const std::string bytes = sqp::BuildProjectFile(json::parse(source));
  SequencerProject project;
  EXPECT_TRUE(ReadSequencerProject({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, project));
  return project;
}

// Each test gets its own folder with a show, a soundtrack, a page folder and one file beside it,
// and a studio opened on them. The helpers below send requests straight to the handler, so no
// socket is involved.
class StudioRequestsTest : public ::testing::Test {
 protected:
  // The files are written first because OpenStudio is given their paths. A fatal failure here
  // keeps the test body from running, so a test never starts on a studio that did not open.
  void SetUp() override {
    live::ResetLiveEditor();
    project_ = dir_.Write("show.json", kShow);
    // A tone that starts a second in, so that the bands rise and the smoothing shows.
    std::vector<float> music(size_t(2 * 44100 * 3), 0.0f);
    // The music holds 3 s of interleaved stereo, 264600 floats. The copy starts at float 88200,
    // one second in, and checks no bounds: the tone may fill at most the remaining 176400 floats.
    const std::vector<float> tone = testing::SineWave(1000.0, 0.6, 2 * 44100);
    std::copy(tone.begin(), tone.end(), music.begin() + 2 * 44100);
    music_ = dir_.Write("music.mp3", testing::EncodeMp3(music));
    dir_.Write("page/index.html", "<!doctype html><title>studio</title>");
    dir_.Write("page/studio.js", "export {};");
    // It lies next to the page folder, one level above what the studio is told to serve, and its
    // text is what the path test looks for in the answers.
    dir_.Write("secret.txt", "not the page's");
    std::string why;
    ASSERT_TRUE(
        live::OpenStudio(project_.string(), music_.string(), (dir_.path() / "page").string(), kPort, why))
        << why;
  }
  // The studio is global state (live::gStudio), so it is reset here or the next test would inherit
  // this one's project and history.
  void TearDown() override { live::ResetStudio(); }

  // The defaults describe the studio's own page, so a test names a host or origin only when that
  // is its subject. An empty origin leaves the header out, while an empty host is still sent as an
  // empty header.
  static live::StudioResponse Request(const std::string& method, const std::string& path,
                                      const std::string& body = "",
                                      const std::string& host = "127.0.0.1:8123",
                                      const std::string& origin = "http://127.0.0.1:8123") {
    live::StudioRequest request{method, path, {{"host", host}}, body};
    if (!origin.empty()) request.headers["origin"] = origin;
    return live::HandleStudioRequest(request);
  }
  static live::StudioResponse Post(const std::string& path, const ordered_json& body) {
    return Request("POST", path, body.dump());
  }
  // Parsed as ordered_json because plain json sorts its keys, and an edit sent from a sorted copy
  // could not show whether the file keeps the order.
  static ordered_json Source() { return ordered_json::parse(Request("GET", "/api/project").body)["source"]; }
  // Asked for anew before each edit, since the number goes back as the edit's base and an old one
  // is answered with 409.
  static uint64_t Revision() { return json::parse(Request("GET", "/api/project").body)["revision"]; }

  testing::TempDir dir_;
  std::filesystem::path project_, music_;
};

// Constant, linear, spline and sine values follow from the local time alone, so they are evaluated
// on the spot. A spectrum value also depends on the levels smoothed in earlier frames, so that
// curve is recorded first in one pass from frame 0.
TEST_F(StudioRequestsTest, CurveSamplesAreThePlayersEvaluationForEveryKind) {
  const SequencerProject project = Built(kShow);
  // The player's spectrum, frame by frame, as its capture clock hears the soundtrack.
  ResetSoundSystem();
  ASSERT_TRUE(StartSoundSystem(SoundOutput::ManualClock));
  SoundStream* stream = OpenSoundStream(music_, false);
  ASSERT_NE(stream, nullptr);
  PlayStream(stream);
  ActivateSpectrum(true);
  const Track& beat = project.tracks[1];
  std::vector<float> heard;
  // Smoothing carries levels from one frame to the next; starting from anything but reset levels
  // would shift the first recorded values.
  ResetSpectrumLevels();
  // The end frame is included: 2.5 s at 60 frames a second is a length of 150 and gives 151
  // values. The track starts at 0, so the same number serves as show frame and as index into
  // heard.
  for (int32_t frame = 0; frame <= beat.length; ++frame) {
    // Frame 60 seeks to 1000 ms, where the tone begins. The order within the loop matters: seek,
    // smooth the bands found there, then evaluate the parameter against the smoothed levels.
    SeekStreamMs(stream, RoundToInt32(static_cast<long double>(frame) * 1000 / 60));
    SmoothSpectrum(SpectrumBands());
    heard.push_back(
        EvaluateParameter(beat.clips[0].params[0], uint32_t(LocalTime(beat, frame)), uint32_t(beat.length)));
  }
  // The levels and the sound system are put back before the studio is asked, so its spectrum curve
  // cannot lean on what this pass left behind.
  ResetSpectrumLevels();
  CloseSoundStream(stream);
  ResetSoundSystem();
  // Without this check a silent soundtrack would compare zeros with zeros and the spectrum case
  // would prove nothing.
  EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.1f) << "the tone must reach the band";

  const struct {
    size_t track, param;
    const char* kind;
  } cases[] = {{0, 0, "constant"}, {0, 1, "linear"}, {0, 2, "spline"}, {0, 3, "sine"}, {1, 0, "spectrum"}};
  for (const auto& c : cases) {
    const live::StudioResponse response =
        Post("/api/curve", {{"track", c.track}, {"clip", 0}, {"param", c.param}});
    ASSERT_EQ(response.status, 200) << c.kind << response.body;
    const json curve = json::parse(response.body);
    const Track& track = project.tracks[c.track];
    ASSERT_EQ(curve["from"], track.start) << c.kind;
    ASSERT_EQ(curve["step"], 1) << c.kind;
    // Both ends of the track are sampled: 2 s makes a length of 120 and a curve of 121 values.
    ASSERT_EQ(curve["values"].size(), size_t(track.length) + 1) << c.kind;
    for (int32_t i = 0; i <= track.length; ++i) {
      // Value i belongs to show frame start + i, which LocalTime turns into the track's own time.
      // The comparison has no tolerance, so the floats must survive the JSON text unchanged.
      const float want = c.track == 1 ? heard[size_t(i)]
                                      : EvaluateParameter(track.clips[0].params[c.param],
                                                          uint32_t(LocalTime(track, track.start + i)),
                                                          uint32_t(track.length));
      ASSERT_EQ(curve["values"][size_t(i)].get<float>(), want) << c.kind << " at frame " << track.start + i;
    }
  }
}

TEST_F(StudioRequestsTest, AnEditRoundTripsToTheFileAndTheCompiledProjectAndUndoesExactly) {
  const std::string original = ReadFileBytes(project_);
  ordered_json source = Source();
  // The two numbers in braces become a JSON array, the [position, value] form of a key.
  source["tracks"][0]["clips"][0]["params"][1]["keys"][1] = {0.5, 0.75};
  source["tracks"][1]["layer"] = 3;
  const live::StudioResponse response = Post("/api/edit", {{"base", Revision()}, {"source", source}});
  ASSERT_EQ(response.status, 200) << response.body;

  // The file holds the source as sent, keys in their order, and builds to what the player reads.
  EXPECT_EQ(ordered_json::parse(ReadFileBytes(project_)), source);
  // Sorted keys would put "end" in front of "start", so the positions of their first occurrences
  // tell the two orders apart.
  EXPECT_LT(ReadFileBytes(project_).find("\"start\""), ReadFileBytes(project_).find("\"end\""))
      << "the file keeps the source's order of keys";
  const SequencerProject built = Built(ReadFileBytes(project_));
  EXPECT_EQ(built.tracks[1].layer, 3);
  const CurveKey& key = built.tracks[0].clips[0].params[1].keys.items[1];
  // The expected frame comes from the player's own conversion instead of a number that would have
  // to follow the track's length.
  EXPECT_EQ(key.frame, KeyPositionToFrame(0.5, built.tracks[0].length));
  EXPECT_EQ(key.value.x, 0.75f);
  EXPECT_EQ(live::gStudio.project.tracks[1].layer, 3);

  ASSERT_EQ(Request("POST", "/api/undo").status, 200);
  // Undo is compared byte by byte, not as parsed JSON: the layout of the hand-written show must
  // come back too.
  EXPECT_EQ(ReadFileBytes(project_), original);
  EXPECT_EQ(live::gStudio.project.tracks[1].layer, 1);
  ASSERT_EQ(Request("POST", "/api/redo").status, 200);
  EXPECT_EQ(ordered_json::parse(ReadFileBytes(project_)), source);
  EXPECT_EQ(Request("POST", "/api/redo").status, 409) << "nothing left to redo";

  // A hand edit in a text editor becomes the newest version, and undo goes back over it.
  const uint64_t before = Revision();
  dir_.Write("show.json", original);
  // The test reports the change itself instead of waiting for something to notice the write. The
  // versions are now original, edited, original, so the undo that follows must land on the edited
  // source.
  live::StudioFileChanged();
  EXPECT_GT(Revision(), before);
  EXPECT_EQ(live::gStudio.project.tracks[1].layer, 1);
  ASSERT_EQ(Request("POST", "/api/undo").status, 200);
  EXPECT_EQ(ordered_json::parse(ReadFileBytes(project_)), source);
}

TEST_F(StudioRequestsTest, ARefusedEditLeavesTheFileUntouchedAndSaysWhere) {
  const std::string original = ReadFileBytes(project_);
  const struct {
    const char* pointer;
    // In the table {0.5} becomes an array with one element, a key that has a position but no
    // value.
    json value;
    int status;
    const char* where;  // in the message
  } cases[] = {
      {"/tracks/0/layer", 300, 422, "tracks[0].layer"},
      {"/tracks/0/clips/0/params/1/keys/1", {0.5}, 422, "tracks[0].clips[0].params[1].keys[1]"},
      {"/tracks/1/colour", "red", 422, "tracks[1]"},
      {"/tracks/0/clips/0/params/0/kind", "wobble", 422, "tracks[0].clips[0].params[0].kind"},
  };
  for (const auto& c : cases) {
    ordered_json source = Source();
    // A pointer to a member that does not exist creates it, which is how "colour" gets into the
    // track. The source is fetched again for each case, so one case's fault never reaches the
    // next.
    source[ordered_json::json_pointer(c.pointer)] = c.value;
    // The base is current, so a refusal must come from the content and not from the version check.
    const live::StudioResponse response = Post("/api/edit", {{"base", Revision()}, {"source", source}});
    EXPECT_EQ(response.status, c.status) << c.pointer;
    EXPECT_NE(json::parse(response.body).value("error", "").find(c.where), std::string::npos)
        << response.body;
    EXPECT_EQ(ReadFileBytes(project_), original) << c.pointer;
  }
  // An edit made on a version that is no longer the file's is refused too.
  const live::StudioResponse stale = Post("/api/edit", {{"base", Revision() - 1}, {"source", Source()}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(ReadFileBytes(project_), original);
  // Refused edits must not enter the history either; otherwise undo would be on offer here.
  EXPECT_EQ(json::parse(Request("GET", "/api/project").body)["undo"], false);
}

TEST_F(StudioRequestsTest, AForeignHostOrOriginIsRefused) {
  const std::string original = ReadFileBytes(project_);
  // The base is current and the source differs from the file, so an edit let through by mistake
  // would show in the final comparison of bytes.
  const std::string edit = json{{"base", Revision()}, {"source", {{"end", 1.0}}}}.dump();
  // A missing origin is accepted for a GET but refused for a POST. "null" is the text browsers
  // send for an origin they will not name, and it counts as foreign. The large body is 17 MiB of
  // spaces, sent with a good host and origin so that its size decides.
  const struct {
    const char *method, *path, *host, *origin;
    std::string body;
    int status;
  } cases[] = {
      {"GET", "/api/project", "127.0.0.1:8123", "", "", 200},
      {"GET", "/", "localhost:8123", "", "", 200},
      {"GET", "/api/project", "evil.example:8123", "", "", 403},  // a renamed host
      {"GET", "/", "127.0.0.1:8124", "", "", 403},
      {"GET", "/", "", "", "", 403},
      {"POST", "/api/edit", "127.0.0.1:8123", "http://evil.example", edit, 403},
      {"POST", "/api/edit", "127.0.0.1:8123", "", edit, 403},
      {"POST", "/api/edit", "127.0.0.1:8123", "http://127.0.0.1:8124", edit, 403},
      {"POST", "/api/undo", "127.0.0.1:8123", "null", "", 403},
      {"POST", "/api/edit", "127.0.0.1:8123", "http://127.0.0.1:8123", std::string(17u << 20, ' '), 413},
      {"PUT", "/api/edit", "127.0.0.1:8123", "http://127.0.0.1:8123", edit, 405},
      {"POST", "/api/transport", "localhost:8123", "http://localhost:8123", R"({"action": "pause"})", 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Request(c.method, c.path, c.body, c.host, c.origin).status, c.status)
        << c.method << " " << c.path << " host " << c.host << " origin " << c.origin;
  }
  EXPECT_EQ(ReadFileBytes(project_), original);
  EXPECT_TRUE(live::gLiveEditor.paused) << "the one allowed write went through";
}

TEST_F(StudioRequestsTest, APathCannotLeaveThePagesFolder) {
  // The climbs out of the folder come plain and percent-encoded, since a check made before
  // decoding would miss the second kind. "/page/index.html" fails because the page folder is
  // itself the root, and "/Studio.js" must fail even where the file system ignores case.
  const struct {
    const char* path;
    int status;
  } cases[] = {
      {"/", 200},
      {"/index.html", 200},
      {"/studio.js", 200},
      {"/../show.json", 404},
      {"/..%2fshow.json", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/secret.txt", 404},
      {"/page/index.html", 404},
      {"//etc/passwd", 404},
      {"/index.html/..", 404},
      {"/.hidden.js", 404},
      {"/Studio.js", 404},
  };
  for (const auto& c : cases) {
    const live::StudioResponse response = Request("GET", c.path);
    EXPECT_EQ(response.status, c.status) << c.path;
    // The status alone would not show a leak, so the body is searched as well: for the text of
    // secret.txt and for "tracks", which marks the show file.
    EXPECT_EQ(response.body.find("not the page's"), std::string::npos) << c.path;
    EXPECT_EQ(response.body.find("\"tracks\""), std::string::npos) << c.path;
  }
  // Browsers run a module script only when it arrives with a JavaScript type, so the type is part
  // of what makes the page work.
  EXPECT_EQ(Request("GET", "/studio.js").type, "text/javascript; charset=utf-8");
}

}  // namespace
}  // namespace glozmu
