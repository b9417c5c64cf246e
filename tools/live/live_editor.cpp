/*
 * Runs one poll loop over the listener, the project folder's watcher, standard input and a single
 * player connection, with all state in gLiveEditor. A saved file or a reload is built into a
 * project and sent once the player has greeted; the positions the player reports come back and
 * drive the loop range. Typed commands and the studio's requests end in the same playhead calls.
 * Those calls take no lock themselves: the loop holds EditorLock while it handles events, and
 * another thread must hold it too before it touches the state.
 */
#include "live_editor.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/file_bytes.h"
#include "core/rounding.h"
#include "project/sequencer_project.h"
#include "project_json.h"

namespace glozmu::live {
namespace {

volatile sig_atomic_t gStopSignal = 0;  // async-signal-safe: set by the handler, read by the loop

void OnStopSignal(int signal) { gStopSignal = signal; }

// Flushed at once, so a program reading this output through a pipe sees each line as it happens.
// The format must hold exactly one %s.
void Say(const char* format, const std::string& text) {
  std::printf(format, text.c_str());
  std::fflush(stdout);
}

// Clears the inbox and the greeting along with the socket; otherwise half a message from the old
// connection would be read as the start of the next one. Position, pause and loop stay as they
// were. Without a player it does nothing, so it can be called at any time.
void DropPlayer(const char* why) {
  LiveEditorState& editor = gLiveEditor;
  if (editor.player < 0) return;
  close(editor.player);
  editor.player = -1;
  editor.inbox = Inbox{};
  editor.greeted = false;
  Say("glozmu-live: %s\n", why);
}

// Before the greeting the message is dropped silently. A failed send closes the connection, so
// callers must expect editor.player to be -1 afterwards.
void Send(const std::string& message) {
  LiveEditorState& editor = gLiveEditor;
  if (editor.player >= 0 && editor.greeted && !SendAll(editor.player, message))
    DropPlayer("the player is gone");
}

// While paused, the unit also becomes the held place, which is why a seek during a pause changes
// where play resumes.
void SendPlayhead(int32_t unit) {
  LiveEditorState& editor = gLiveEditor;
  if (editor.paused) editor.held = unit;
  Send(EncodePlayhead(unit, editor.paused));
}

void SendProject() {
  const std::string& project = gLiveEditor.project;
  // Empty means no project has built yet.
  if (project.empty()) return;
  Send(EncodeProject({reinterpret_cast<const uint8_t*>(project.data()), project.size()}));
}

// Builds the project file; sends it when it built. A mistake leaves the last good one in place.
void Rebuild() {
  LiveEditorState& editor = gLiveEditor;
  std::string error;
  const std::optional<std::string> built = BuildLiveProject(editor.projectPath, error);
  if (!built) {
    std::fprintf(stderr, "glozmu-live: %s\n", error.c_str());
    Say("glozmu-live: %s not sent; the player keeps the last good project\n", editor.projectPath);
    return;
  }
  // Kept even without a player: the greeting sends it later.
  editor.project = *built;
  SendProject();
  // Tested after the send, because a failed send drops the player and the wording has to follow.
  Say(editor.player >= 0 && editor.greeted ? "glozmu-live: project %s sent\n"
                                           : "glozmu-live: project %s ready for the player\n",
      editor.projectPath);
}

// The first message has to be the greeting, and after it a position is the one type accepted;
// anything else closes the connection.
void OnPlayerMessage(const Message& message) {
  LiveEditorState& editor = gLiveEditor;
  if (!editor.greeted) {
    if (message.type != kHello) return DropPlayer("the player did not greet; connection closed");
    editor.greeted = true;
    Say("glozmu-live: %s\n", "player connected");
    // The greeting is answered with the project first, then with the held place if paused, so a
    // player that restarts during a pause is held there too.
    SendProject();
    if (editor.paused) SendPlayhead(editor.held);
    return;
  }
  if (message.type != kPosition)
    return DropPlayer("the player sent what only an editor sends; connection closed");
  editor.position = message.unit;
  // A unit is 40 ms: 308 prints as 12.32 s.
  std::printf("playhead %.2f s\n", message.unit * 0.04);
  std::fflush(stdout);
  // Jumps back at the end of the range, and also when the playhead is before its start. Looping 2
  // to 4 s is units 50 to 100: a report of 100 or 49 seeks to 50, while 99 plays on.
  if (editor.looping && !editor.paused && (message.unit >= editor.loopTo || message.unit < editor.loopFrom))
    SendPlayhead(editor.loopFrom);
}

void ReadPlayer() {
  LiveEditorState& editor = gLiveEditor;
  if (!ReceiveSome(editor.player, editor.inbox)) return DropPlayer("the player is gone");
  Message message;
  ReadResult result;
  // One read can bring several messages or a part of one, so the inbox is drained until no whole
  // message is left. The player is tested each time because handling a message may drop it.
  while (editor.player >= 0 && (result = NextMessage(editor.inbox, message)) == ReadResult::kMessage)
    OnPlayerMessage(message);
  if (editor.player >= 0 && result == ReadResult::kMalformed)
    DropPlayer("the player sent a malformed message; connection closed");
}

void AcceptPlayer() {
  LiveEditorState& editor = gLiveEditor;
  // Close-on-exec keeps the connection out of programs this process starts. A failed accept is
  // ignored and the loop goes on.
  const int socket = accept4(editor.listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (socket < 0) return;
  // A new player replaces the old one: the newest start is the one being worked on.
  DropPlayer("a new player connected; the old connection is closed");
  editor.player = socket;
}

void RunCommand(const std::string& line) {
  std::istringstream words(line);
  std::string command, first, second, extra;
  // Missing words stay empty, and `extra` catches a word too many, so "loop 1 2 3" is refused.
  words >> command >> first >> second >> extra;
  if (command.empty()) return;
  const std::optional<int32_t> from = SecondsToUnits(first), to = SecondsToUnits(second);
  if (command == "seek" && from && second.empty()) {
    SeekPlayer(*from);
  } else if (command == "pause" && first.empty()) {
    PausePlayer();
  } else if (command == "play" && first.empty()) {
    PlayPlayer();
  } else if (command == "loop" && first.empty()) {
    // An empty range ends the loop.
    LoopPlayer(0, 0);
  } else if (command == "loop" && from && to && *from < *to && extra.empty()) {
    LoopPlayer(*from, *to);
  } else if (command == "reload" && first.empty()) {
    Rebuild();
  } else if (command == "quit" && first.empty()) {
    gLiveEditor.quit = true;
  } else {
    std::fprintf(stderr,
                 "glozmu-live: \"%s\" is no command; try seek SECONDS, pause, play, loop FROM TO, loop, "
                 "reload or quit\n",
                 line.c_str());
  }
}

void ReadInput() {
  LiveEditorState& editor = gLiveEditor;
  char chunk[4096];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got <= 0) {
    // Without commands (stdin closed, or from /dev/null) the stand-in still serves the file.
    editor.inputOpen = false;
    return;
  }
  editor.input.append(chunk, size_t(got));
  // One read may hold several lines or end within one; the unfinished rest waits in editor.input
  // for the next read.
  for (size_t end; (end = editor.input.find('\n')) != std::string::npos;) {
    const std::string line = editor.input.substr(0, end);
    editor.input.erase(0, end + 1);
    RunCommand(line);
  }
  // A line is a command; a megabyte without a line break is not.
  if (editor.input.size() > (1u << 20)) editor.input.clear();
}

void ReadWatcher() {
  LiveEditorState& editor = gLiveEditor;
  alignas(inotify_event) char buffer[16 * 1024];
  const ssize_t got = read(editor.watcher, buffer, sizeof buffer);
  if (got <= 0) return;
  // The watch covers the whole folder, so events are matched by file name.
  const std::string name = std::filesystem::path(editor.projectPath).filename().string();
  // Several events for the file in one read lead to a single rebuild.
  bool saved = false;
  for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    if (event->len > 0 && name == event->name) saved = true;
    // Records vary in length: the fixed part, then `len` bytes of padded name.
    at += ssize_t(sizeof(inotify_event) + event->len);
  }
  if (!saved) return;
  if (editor.onSaved) editor.onSaved();
  Rebuild();
}

}  // namespace

LiveEditorState gLiveEditor;

void ResetLiveEditor() { gLiveEditor = LiveEditorState{}; }

// Stands outside LiveEditorState because a mutex cannot be assigned, and ResetLiveEditor assigns
// the whole state.
std::mutex& EditorLock() {
  static std::mutex lock;
  return lock;
}

void SeekPlayer(int32_t unit) { SendPlayhead(unit); }

// Holds the last reported position, or the earlier held place if none was reported. The flag is
// set first so that SendPlayhead records the place as held.
void PausePlayer() {
  LiveEditorState& editor = gLiveEditor;
  editor.paused = true;
  SendPlayhead(editor.position >= 0 ? editor.position : editor.held);
}

// The flag is cleared first, so the message says playing and the held place is left alone.
void PlayPlayer() {
  LiveEditorState& editor = gLiveEditor;
  editor.paused = false;
  SendPlayhead(editor.held);
}

// Starting a loop also moves the playhead to its start. During a pause that moves the held place,
// and the range is not enforced until play.
void LoopPlayer(int32_t from, int32_t to) {
  LiveEditorState& editor = gLiveEditor;
  editor.looping = from < to;
  if (!editor.looping) return;
  editor.loopFrom = from;
  editor.loopTo = to;
  SendPlayhead(from);
}

std::optional<std::string> BuildLiveProject(const std::string& path, std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  // A .json source is compiled and the compiler's exceptions become the error text. Anything else
  // is parsed just to see that it is whole, then returned byte for byte.
  if (std::filesystem::path(path).extension() == ".json") {
    try {
      return sqp::BuildProjectFile(nlohmann::json::parse(bytes));
    } catch (const nlohmann::json::exception& e) {
      error = path + ": " + e.what();
    } catch (const sqp::SourceError& e) {
      error = path + ": " + e.what();
    }
    return std::nullopt;
  }
  SequencerProject project;
  if (!ReadSequencerProject({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, project)) {
    error = path + " ends early: not a whole project file";
    return std::nullopt;
  }
  return bytes;
}

std::optional<int32_t> SecondsToUnits(std::string_view text) {
  double seconds = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The number has to use up the whole text, so "12x" is refused; from_chars also accepts "inf"
  // and "nan", hence the finite test. A day is the limit, 2160000 units, which fits easily. 12.33
  // gives 308.25 and so 308.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
      seconds < 0 || seconds > 3600.0 * 24)
    return std::nullopt;
  return RoundToInt32(seconds * 25.0);
}

int RunLiveEditor(const std::string& projectPath, uint16_t port) {
  LiveEditorState& editor = gLiveEditor;
  editor.projectPath = projectPath;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::string error;
  if (const std::optional<std::string> built = BuildLiveProject(projectPath, error)) {
    editor.project = *built;
  } else {
    std::fprintf(stderr, "glozmu-live: %s\n", error.c_str());
    // A project with a mistake still starts the editor, which then waits for a corrected save; a
    // missing file ends it.
    if (!std::filesystem::exists(projectPath)) return 1;
  }
  editor.listener = ListenLoopback(port);
  if (editor.listener < 0) {
    std::fprintf(stderr, "glozmu-live: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  editor.watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The folder is watched, not the file, because a save by renaming puts a new file in place and a
  // watch on the old one would miss it. IN_MOVED_TO reports such saves, IN_CLOSE_WRITE those
  // written in place.
  const std::filesystem::path folder = std::filesystem::absolute(projectPath).parent_path();
  if (editor.watcher < 0 ||
      inotify_add_watch(editor.watcher, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    std::fprintf(stderr, "glozmu-live: cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("glozmu-live: listening on 127.0.0.1:%d for the player\n", LocalPort(editor.listener));
  std::fflush(stdout);
  while (!editor.quit && gStopSignal == 0) {
    // poll skips negative descriptors, so a closed input or an absent player needs no special
    // case. The list is rebuilt each round because both can change.
    pollfd fds[4] = {{editor.listener, POLLIN, 0},
                     {editor.watcher, POLLIN, 0},
                     {editor.inputOpen ? STDIN_FILENO : -1, POLLIN, 0},
                     {editor.player, POLLIN, 0}};
    if (poll(fds, 4, -1) < 0) {
      // A stop signal interrupts the wait; going round again lets the loop condition see it.
      if (errno == EINTR) continue;
      std::fprintf(stderr, "glozmu-live: %s\n", std::strerror(errno));
      return 1;
    }
    // Taken after the wait, so the studio's requests can run while the loop is idle.
    const std::lock_guard lock(EditorLock());
    // The studio may have dropped the player between the wait and the lock, so the descriptor is
    // compared again. The old player is read before a new one is accepted, which could replace the
    // socket.
    if (fds[3].revents != 0 && editor.player >= 0 && editor.player == fds[3].fd) ReadPlayer();
    if (fds[0].revents & POLLIN) AcceptPlayer();
    if (fds[1].revents & POLLIN) ReadWatcher();
    // Any event counts, since a closed pipe may report a hang-up without POLLIN and has to be read
    // to be switched off.
    if (fds[2].revents != 0) ReadInput();
  }
  DropPlayer("ended; the player plays on by itself");
  return 0;
}

}  // namespace glozmu::live
