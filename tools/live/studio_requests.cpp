/*
 * Answers the studio page's requests from one shared state, gStudio, and keeps it in step with the
 * JSON project on disk. An edit passes a revision check and the compiler before it reaches the
 * file and the history; undo and redo write a neighbouring history entry back to the file. Saves
 * made elsewhere enter the same history through StudioFileChanged. Curves are computed from the
 * last project that compiled, and transport requests go on to the live editor. OpenStudio has to
 * run first, since the rest relies on the paths, port and history it fills in.
 */
#include "studio_requests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "core/file_bytes.h"
#include "core/rounding.h"
#include "live_editor.h"
#include "project/band_levels.h"
#include "project/parameter_curves.h"
#include "project_json.h"

namespace glozmu::live {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr size_t kMostCurveSamples = 4096;
// The smoothed levels forget a frame after a few dozen (0.666 per frame): start this far ahead.
constexpr int32_t kSmoothingLeadFrames = 64;

StudioResponse Json(int status, const json& body) { return {status, "application/json", body.dump()}; }
StudioResponse Refuse(int status, const std::string& why) { return Json(status, {{"error", why}}); }

// A missing header reads as empty text. The names asked for here are lower case, so the headers
// must be stored to match.
std::string Header(const StudioRequest& request, const std::string& name) {
  const auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

// A browser names the page a POST comes from in its Origin header. A page from another host or
// port does not match, and neither does a request without the header.
bool OwnOrigin(const StudioRequest& request) {
  const std::string origin = Header(request, "origin"), port = std::to_string(gStudio.port);
  return origin == "http://127.0.0.1:" + port || origin == "http://localhost:" + port;
}

// The project file for a source text, or the compiler's reason ("tracks[0].layer: ...").
bool Compile(const std::string& text, SequencerProject& project, std::string& error) {
  // The compiled bytes are read back as a player's project file would be, so the caller gets the
  // compiled tracks and not the source. Callers pass a project of their own and take it over on
  // success, so a failed attempt leaves the studio's copy alone.
  try {
    const std::string built = sqp::BuildProjectFile(json::parse(text));
    if (ReadSequencerProject({reinterpret_cast<const uint8_t*>(built.data()), built.size()}, project))
      return true;
    error = "the compiled project does not read back";
  } catch (const json::exception& e) {
    error = e.what();
  } catch (const sqp::SourceError& e) {
    error = e.what();
  }
  return false;
}

// A temporary file beside the target renamed over it: a reader sees the old file or the new one.
bool WriteAtomically(const std::string& path, const std::string& text) {
  // In the same folder, so the rename stays within one file system, where it is a single step. The
  // watcher ignores this name and reacts to the rename onto the project's.
  const std::string temporary = path + ".studio-new";
  if (!WriteFileBytes(temporary, text)) return false;
  std::error_code failed;
  fs::rename(temporary, path, failed);
  if (failed) fs::remove(temporary, failed);
  return !failed;
}

// Takes `text` as what the file now holds: compiled, and the history's newest entry unless it is
// a step of undo or redo.
void Adopt(const std::string& text, bool newEntry) {
  StudioState& studio = gStudio;
  if (newEntry) {
    // A new entry cuts off what could have been redone: with A, B, C and the position at B, adding
    // D leaves A, B, D.
    studio.history.resize(studio.at + 1);
    studio.history.push_back(text);
    studio.at = studio.history.size() - 1;
  }
  // Raised even when the text does not compile, so an edit based on the earlier text is turned
  // away.
  ++studio.revision;
  SequencerProject project;
  // On failure the last good project stays, so tracks and curves can still be shown beside the
  // error.
  if (Compile(text, project, studio.error)) {
    studio.project = std::move(project);
    studio.error.clear();
  }
}

ordered_json TrackJson(const Track& t) {
  return {{"start", t.start}, {"length", t.length}, {"offset", t.offset},
          {"layer", t.layer}, {"speed", t.speed},   {"enabled", t.enabled}};
}

// The source is the current text, but the tracks come from the last text that compiled; after a
// mistake the two can differ, and `error` says why.
StudioResponse Project() {
  const StudioState& studio = gStudio;
  ordered_json tracks = ordered_json::array();
  for (const Track& t : studio.project.tracks) tracks.push_back(TrackJson(t));
  // The source keeps its order of keys: the page sends it back as the next edit.
  ordered_json source = ordered_json::parse(studio.history[studio.at], nullptr, false);
  // A text that is not JSON gives a null source instead of an exception.
  const ordered_json project{{"revision", studio.revision},
                             {"source", source.is_discarded() ? ordered_json() : std::move(source)},
                             {"error", studio.error},
                             {"start", studio.project.startFrame},
                             {"end", studio.project.endFrame},
                             {"tracks", std::move(tracks)},
                             {"tempo", studio.tempo},
                             {"undo", studio.at > 0},
                             {"redo", studio.at + 1 < studio.history.size()},
                             {"file", fs::path(studio.projectPath).filename().string()}};
  return {200, "application/json", project.dump()};
}

StudioResponse Music() {
  const StudioMusic& music = gStudio.music;
  std::vector<int> low(music.waveLow.size()), high(music.waveHigh.size());
  for (size_t i = 0; i < low.size(); ++i) {
    // Samples from -1 to 1 become whole numbers from -127 to 127, which keeps the reply short:
    // -0.25 gives -31.75 and so -32.
    low[i] = int(std::lround(music.waveLow[i] * 127));
    high[i] = int(std::lround(music.waveHigh[i] * 127));
  }
  return Json(200, {{"loaded", !music.path.empty()},
                    {"seconds", double(music.mono.size()) / kStudioMusicRate},
                    {"wavePerSecond", kWavePerSecond},
                    {"low", low},
                    {"high", high},
                    {"bandColumnsPerSecond", kBandColumnsPerSecond},
                    {"bandCount", kShownBands},
                    {"bands", music.bands}});
}

// A missing, negative or fractional index becomes SIZE_MAX, which fails the range tests in Curve
// and so ends as a 404.
size_t Index(const ordered_json& body, const char* key) {
  const auto found = body.find(key);
  return found != body.end() && found->is_number_unsigned() ? found->get<size_t>() : SIZE_MAX;
}

// The values the player gives the parameter at the track's frames (every `step`-th), through its
// own evaluation; spectrum bands hear the soundtrack as the player does, smoothed frame by frame.
StudioResponse Curve(const ordered_json& body) {
  const SequencerProject& project = gStudio.project;
  const size_t t = Index(body, "track"), c = Index(body, "clip"), p = Index(body, "param");
  // Tested from the outside in, since each index is used to reach the next list.
  if (t >= project.tracks.size() || c >= project.tracks[t].clips.size() ||
      p >= project.tracks[t].clips[c].params.size())
    return Refuse(404, "no such parameter in the built project");
  const Track& track = project.tracks[t];
  const ClipParameter& parameter = track.clips[c].params[p];
  // Both ends count, so a length of 100 gives 101 frames; a negative length still gives one.
  const int64_t frames = int64_t(std::max(track.length, 0)) + 1;
  // Rounded up to keep the reply within the limit: 10001 frames give a step of 3 and 3334 values.
  const int64_t step = std::max<int64_t>(1, (frames + kMostCurveSamples - 1) / int64_t(kMostCurveSamples));
  // Past the soundtrack's end the levels fade to exactly zero within a minute of frames; no need to
  // analyse silence beyond that.
  const int64_t heard = int64_t(gStudio.music.mono.size()) / (kStudioMusicRate / 60) + 3600;
  const bool hearsMusic = parameter.kind == kParameterSpectrum;
  audio::SpectrumAnalyzer analyzer;
  float raw[kSpectrumBands];
  // The smoothed levels are shared state that outlives a request; without this reset a curve would
  // depend on what was analysed before it.
  ResetSpectrumLevels();
  if (hearsMusic) {
    // Plays the frames just before the track into the levels, so that its first value already has
    // its history: after 64 frames an older level has shrunk to about 5e-12. A track starting at
    // frame 10 begins at 0 and gets ten.
    for (int32_t f = int32_t(std::max<int64_t>(0, int64_t(track.start) - kSmoothingLeadFrames));
         f < track.start; ++f) {
      BandsAtFrame(gStudio.music, f, analyzer, raw);
      SmoothSpectrum(raw);
    }
  }
  json values = json::array();
  // Each smoothed level builds on the one before, so a spectrum curve visits every frame and
  // stores just every `step`-th. Other kinds jump straight to the frames they store.
  for (int64_t i = 0; i < frames; i += hearsMusic ? 1 : step) {
    // Added in 64 bits and capped, because start plus length may exceed an int32_t.
    const int32_t frame = int32_t(std::min<int64_t>(int64_t(track.start) + i, INT32_MAX));
    if (hearsMusic && frame <= heard) {
      BandsAtFrame(gStudio.music, frame, analyzer, raw);
      SmoothSpectrum(raw);
    } else if (hearsMusic) {
      // Stands for the silence that is no longer analysed: the levels are simply zero.
      ResetSpectrumLevels();
    }
    // The levels must be up to date before this, as EvaluateParameter is not handed them and reads
    // the shared ones.
    if (i % step == 0)
      values.push_back(
          EvaluateParameter(parameter, uint32_t(LocalTime(track, frame)), uint32_t(track.length)));
  }
  // Leaves no levels of this curve behind for the next evaluation.
  ResetSpectrumLevels();
  json keys = json::array();
  for (int32_t k = 0; k < parameter.keys.count; ++k)
    keys.push_back({parameter.keys.items[size_t(k)].frame, parameter.keys.items[size_t(k)].value.x});
  return Json(200, {{"from", track.start},
                    {"step", step},
                    {"values", std::move(values)},
                    {"keys", std::move(keys)},
                    {"kind", parameter.kind},
                    {"minimum", parameter.minimum},
                    {"maximum", parameter.maximum}});
}

StudioResponse Edit(const ordered_json& body) {
  StudioState& studio = gStudio;
  if (!body.contains("source")) return Refuse(400, "an edit is {\"base\": revision, \"source\": project}");
  // An edit names the revision it was made from. If the file changed or another edit came first,
  // the numbers differ and the edit is refused instead of overwriting that change.
  const auto base = body.find("base");
  if (base == body.end() || !base->is_number_unsigned() || base->get<uint64_t>() != studio.revision)
    return Refuse(409, "the project changed meanwhile; it has been reloaded");
  // The ordered body keeps the page's order of keys. This exact text goes to the file and into the
  // history, so the two compare equal later.
  const std::string text = body["source"].dump(1) + "\n";
  SequencerProject project;
  std::string error;
  // Compiled before anything is written, so a source with a mistake leaves file and history as
  // they were.
  if (!Compile(text, project, error)) return Refuse(422, error);
  if (!WriteAtomically(studio.projectPath, text)) return Refuse(500, "cannot write " + studio.projectPath);
  // Follows the write closely: once the text is in the history, the watcher's report of this same
  // save adds no second entry.
  Adopt(text, true);
  // The page needs this number as the base of its next edit.
  return Json(200, {{"revision", studio.revision}});
}

StudioResponse Step(int direction) {
  StudioState& studio = gStudio;
  // With three entries and the position at 2, redo would need entry 3 and is refused; undo stops
  // at 0.
  if ((direction < 0 && studio.at == 0) || (direction > 0 && studio.at + 1 >= studio.history.size()))
    return Refuse(409, direction < 0 ? "nothing to undo" : "nothing to redo");
  const size_t to = direction < 0 ? studio.at - 1 : studio.at + 1;
  if (!WriteAtomically(studio.projectPath, studio.history[to]))
    return Refuse(500, "cannot write " + studio.projectPath);
  // Moved after the write, so a write reported as failed leaves the position where it was.
  studio.at = to;
  // No new entry, so the later ones stay for redo, but the revision still rises and an edit made
  // before the step is refused.
  Adopt(studio.history[to], false);
  return Json(200, {{"revision", studio.revision}});
}

// The same limits and rounding as SecondsToUnits, for a JSON number: 2 seconds are 50 units.
// Nothing comes back for a missing or unusable value.
std::optional<int32_t> Units(const ordered_json& body, const char* key) {
  const auto v = body.find(key);
  if (v == body.end() || !v->is_number()) return std::nullopt;
  const double seconds = v->get<double>();
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 3600.0 * 24) return std::nullopt;
  return RoundToInt32(seconds * 25.0);
}

StudioResponse Transport(const ordered_json& body) {
  const auto found = body.find("action");
  const std::string action = found != body.end() && found->is_string() ? found->get<std::string>() : "";
  const std::optional<int32_t> at = Units(body, "seconds"), from = Units(body, "from"),
                               to = Units(body, "to");
  // Without usable seconds a seek falls through to the refusal at the end.
  if (action == "seek" && at) {
    SeekPlayer(*at);
  } else if (action == "pause") {
    PausePlayer();
  } else if (action == "play") {
    PlayPlayer();
  } else if (action == "loop" && from && to) {
    // A range with `from` not below `to` ends the loop, just as unloop does.
    LoopPlayer(*from, *to);
  } else if (action == "unloop") {
    LoopPlayer(0, 0);
  } else {
    return Refuse(400, "actions: seek seconds, pause, play, loop from to, unloop");
  }
  // The position in this reply is the one the player last reported, so it may not show the seek
  // yet.
  return {200, "application/json", StudioStatusJson()};
}

StudioResponse Settings(const ordered_json& body) {
  StudioState& studio = gStudio;
  const auto tempo = body.find("tempo");
  if (tempo == body.end() || !tempo->is_number() ||
      !(tempo->get<double>() >= 0 && tempo->get<double>() <= 1000))
    return Refuse(400, "tempo: beats a minute from 0 (none) to 1000");
  json settings = json::object();
  std::string old;
  // The old settings are read first so that other keys, such as "music", survive a change of
  // tempo. A file that is not a JSON object is replaced by a new one.
  if (ReadFileBytes(studio.settingsPath, old)) settings = json::parse(old, nullptr, false);
  if (!settings.is_object()) settings = json::object();
  settings["tempo"] = tempo->get<double>();
  if (!WriteAtomically(studio.settingsPath, settings.dump(1) + "\n"))
    return Refuse(500, "cannot write " + studio.settingsPath);
  // Updated after the write, so a reported failure keeps the old tempo in memory.
  studio.tempo = tempo->get<double>();
  return Json(200, {{"tempo", studio.tempo}});
}

// PNG is the fallback because the name pattern in PageFile lets just five endings through; a new
// ending has to be added in both places.
const char* ContentType(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".svg") return "image/svg+xml";
  return "image/png";
}

// A plain file name of the page's folder; nothing else is looked up.
StudioResponse PageFile(const std::string& path) {
  // The whole path has to match: one slash, a lower-case name without dots, and a listed ending.
  // "/a/b.js" and "/A.js" are therefore not found. Static, so the pattern is built once.
  static const std::regex plainName("/[a-z0-9][a-z0-9_-]*\\.(html|css|js|png|svg)");
  const std::string name = path == "/" ? "/index.html" : path;
  std::string bytes;
  // The name is tested before the disk is touched, and a missing page folder ends as the same 404.
  if (gStudio.webFolder.empty() || !std::regex_match(name, plainName) ||
      !fs::is_regular_file(gStudio.webFolder + name) || !ReadFileBytes(gStudio.webFolder + name, bytes))
    return {404, "text/plain; charset=utf-8", "not found\n"};
  return {200, ContentType(name), std::move(bytes)};
}

}  // namespace

StudioState gStudio;

void ResetStudio() { gStudio = StudioState{}; }

// Fills gStudio from scratch and returns false, with the reason in `why`, just for a project that
// is not .json or cannot be read. Mistakes in the project, the settings or the music still let the
// studio open.
bool OpenStudio(const std::string& projectPath, const std::string& musicPath, const std::string& webFolder,
                uint16_t port, std::string& why) {
  ResetStudio();
  StudioState& studio = gStudio;
  studio.projectPath = projectPath;
  studio.webFolder = webFolder;
  studio.port = port;
  const fs::path project(projectPath);
  if (project.extension() != ".json") {
    why = "the studio edits JSON projects; " + projectPath + " is not one";
    return false;
  }
  std::string text;
  if (!ReadFileBytes(projectPath, text)) {
    why = "cannot read " + projectPath;
    return false;
  }
  // Put in directly because Adopt is told not to add an entry. The history is never empty from
  // here on, which Project and Step rely on.
  studio.history = {text};
  Adopt(text, false);
  // For show.json this is show.studio.json in the same folder.
  studio.settingsPath = (project.parent_path() / (project.stem().string() + ".studio.json")).string();
  std::string settingsText;
  json settings = json::object();
  if (ReadFileBytes(studio.settingsPath, settingsText)) settings = json::parse(settingsText, nullptr, false);
  if (!settings.is_object()) settings = json::object();
  const json tempo = settings.contains("tempo") ? settings["tempo"] : json(0);
  // A tempo of the wrong type or out of range is passed over and the default stays.
  if (tempo.is_number() && tempo.get<double>() >= 0 && tempo.get<double>() <= 1000)
    studio.tempo = tempo.get<double>();
  // A path given by the caller wins over the settings. One from the settings is taken from the
  // project's folder, unless it is absolute, which replaces the folder.
  std::string music = musicPath;
  if (music.empty() && settings.contains("music") && settings["music"].is_string())
    music = (project.parent_path() / settings["music"].get<std::string>()).string();
  if (!music.empty() && !LoadStudioMusic(music, studio.music))
    std::fprintf(stderr, "glozmu-live: %s holds no MP3 audio; the studio shows no soundtrack\n",
                 music.c_str());
  return true;
}

// Called by the editor's watcher for each save, including the studio's own. Text equal to the
// current entry is such an echo and changes nothing; anything else joins the history and can be
// undone.
void StudioFileChanged() {
  StudioState& studio = gStudio;
  std::string text;
  if (studio.history.empty() || !ReadFileBytes(studio.projectPath, text) || text == studio.history[studio.at])
    return;
  Adopt(text, true);
}

// Compared with the port included. A browser sends the name from its address bar, so a page opened
// under another name that leads to this machine is refused.
bool StudioHostAllowed(const StudioRequest& request) {
  const std::string host = Header(request, "host"), port = std::to_string(gStudio.port);
  return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

// Units become seconds at 0.04 each, so 50 gives 2.0. An unknown position is sent as -1.0 and not
// scaled to -0.04.
std::string StudioStatusJson() {
  const LiveEditorState& editor = gLiveEditor;
  return json{{"connected", editor.player >= 0 && editor.greeted},
              {"position", editor.position >= 0 ? editor.position * 0.04 : -1.0},
              {"paused", editor.paused},
              {"looping", editor.looping},
              {"loopFrom", editor.loopFrom * 0.04},
              {"loopTo", editor.loopTo * 0.04},
              {"revision", gStudio.revision}}
      .dump();
}

// Host and size are tested for every request, the origin for those that may write. It takes no
// lock itself, though it reads and changes the editor's state, so the caller has to hold
// EditorLock.
StudioResponse HandleStudioRequest(const StudioRequest& request) {
  if (!StudioHostAllowed(request)) return Refuse(403, "the studio answers only at 127.0.0.1 or localhost");
  if (request.body.size() > kMaxStudioBody) return Refuse(413, "a request is at most 16 MiB");
  if (request.method == "GET") {
    if (request.path == "/api/project") return Project();
    if (request.path == "/api/music") return Music();
    if (request.path == "/api/status") return {200, "application/json", StudioStatusJson()};
    // Any other GET path is looked up as a file of the page.
    return PageFile(request.path);
  }
  if (request.method != "POST") return Refuse(405, "GET or POST");
  if (!OwnOrigin(request)) return Refuse(403, "writes come only from the studio's own page");
  // Undo and redo come before the parse because they need no body.
  if (request.path == "/api/undo") return Step(-1);
  if (request.path == "/api/redo") return Step(+1);
  // Parsed without exceptions, so a malformed body is caught by the test below and not by the
  // handler further down.
  const ordered_json body = ordered_json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Refuse(400, "the body is a JSON object");
  try {
    if (request.path == "/api/edit") return Edit(body);
    if (request.path == "/api/curve") return Curve(body);
    if (request.path == "/api/transport") return Transport(body);
    if (request.path == "/api/settings") return Settings(body);
  } catch (const nlohmann::json::exception& e) {
    return Refuse(400, e.what());  // such as a text that is not UTF-8
  }
  return Refuse(404, "no such request");
}

std::string FindStudioPage(const std::string& executable) {
  std::error_code failed;
  // Links are resolved first, so a linked executable finds the page beside the real file.
  const fs::path folder = fs::canonical(executable, failed).parent_path();
  // Installed, the page is in the data folder the install layout gives (share/glozmu/studio).
  for (const fs::path& candidate : {folder / "studio", folder / GLOZMU_DATA_FROM_PLAYER / "studio"})
    if (fs::is_regular_file(candidate / "index.html", failed))
      return fs::weakly_canonical(candidate).string();
  // With no page folder, PageFile answers 404 while the other requests still work.
  return std::string();
}

}  // namespace glozmu::live
