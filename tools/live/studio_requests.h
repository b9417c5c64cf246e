// The studio: a timeline editor page served by glozmu-live on 127.0.0.1. This is its request
// handling, a function from a request to a response that needs no socket (the HTTP server in
// studio_server.cpp is a thin shell around it).
//
// Safety: a request whose Host is not 127.0.0.1:PORT or localhost:PORT is refused (a page
// elsewhere cannot reach the studio through a renamed host), so is a write (POST) whose Origin is
// not the studio's own, and a body over kMaxStudioBody. No path is taken from a request: the page's
// files are looked up by a plain name in the page's folder, and the only files written are the
// project the tool was started with and its studio settings beside it.
//
// Every edit is the whole project source: the project compiler checks it, and only a source that
// builds is written (a temporary file renamed over the project), so the player hot-reloads it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "project/sequencer_project.h"
#include "studio_music.h"

namespace glozmu::live {

inline constexpr size_t kMaxStudioBody = 16u << 20;

struct StudioRequest {
  std::string method;                          // GET, POST, ...
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct StudioResponse {
  int status = 200;
  std::string type = "application/json";
  std::string body;
};

struct StudioState {
  std::string projectPath;
  std::string settingsPath;  // PROJECT.studio.json: the tempo and the soundtrack, not compiled
  std::string webFolder;     // the page's files
  uint16_t port = 0;
  std::vector<std::string> history;  // texts of the project file, oldest first
  size_t at = 0;                     // history[at] is what the file holds
  uint64_t revision = 0;             // grows with every change of the file
  std::string error;                 // why the file as it stands does not build, or empty
  SequencerProject project;          // the last version that built
  double tempo = 0;                  // beats a minute; 0: none
  StudioMusic music;
};
extern StudioState gStudio;
void ResetStudio();

// Reads the project, its settings and the soundtrack (`musicPath`, else the settings' one,
// relative to the project's folder). False, with why, when the project cannot be read.
bool OpenStudio(const std::string& projectPath, const std::string& musicPath, const std::string& webFolder,
                uint16_t port, std::string& why);

// The project file was written (by the studio or an editor): a text that differs from the
// history's becomes its newest entry.
void StudioFileChanged();

StudioResponse HandleStudioRequest(const StudioRequest& request);

// The Host check alone, for the event stream the shell serves itself.
bool StudioHostAllowed(const StudioRequest& request);

// Connection, playhead, loop and the file's revision, as the event stream sends them.
std::string StudioStatusJson();

// The page's folder: beside the executable when built, else the installed share/glozmu/studio.
std::string FindStudioPage(const std::string& executable);

}  // namespace glozmu::live
