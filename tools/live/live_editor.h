// glozmu-live, the editor stand-in: it listens on the loopback interface for the player's link
// library, sends the project when the player connects and again whenever its file is saved,
// scrubs the playhead on commands from standard input and prints the playhead the player reports.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "live/live_socket.h"

namespace glozmu::live {

struct LiveEditorState {
  std::string projectPath;
  std::string project;  // the last project file that built; sent to the player
  int listener = -1;
  int player = -1;  // the connected player, or -1
  Inbox inbox;
  int watcher = -1;  // inotify on the project's folder
  bool greeted = false;
  int32_t position = -1;  // the player's playhead, 40 ms units
  bool paused = false;
  int32_t held = 0;
  bool looping = false;
  int32_t loopFrom = 0, loopTo = 0;
  std::string input;  // standard input not yet a whole line
  bool inputOpen = true;
  bool quit = false;
  void (*onSaved)() = nullptr;  // the studio, told when the project file was written
};
extern LiveEditorState gLiveEditor;
void ResetLiveEditor();

// The project file for a JSON source (through the project compiler) or a project file taken as it
// is; nothing, with the error in `error` ("PATH: what and where"), when it does not build or ends
// early.
std::optional<std::string> BuildLiveProject(const std::string& path, std::string& error);

// Held by the loop while it handles an event, and by the studio's requests: one at a time.
std::mutex& EditorLock();

// What the commands do, for the studio too: seek; pause where the player is; play from where it
// was held; loop from..to (from >= to ends the loop).
void SeekPlayer(int32_t unit);
void PausePlayer();
void PlayPlayer();
void LoopPlayer(int32_t from, int32_t to);

// Seconds on the command line as 40 ms units (nearest); nothing for a text that is no time.
std::optional<int32_t> SecondsToUnits(std::string_view text);

// Runs until `quit` or a signal: the listener on 127.0.0.1:port (0: any free port; the port is
// printed first), the player's connection, the project file and standard input. Returns the exit
// status.
int RunLiveEditor(const std::string& projectPath, uint16_t port);

}  // namespace glozmu::live
