// An authoring session as a user runs it: glozmu-live on a JSON project, fed commands through a
// pipe, and the player in debug mode (the question answered Yes) in its 320 × 240 window on the X
// display. What the session shows is read from the player's window, the playhead from what the
// editor prints.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace glozmu::testing {

struct Rgb {
  int r = -1, g = -1, b = -1;
  bool operator==(const Rgb&) const = default;
};

// A project of full-picture colours, one track each on layer 1, over a 30-second show.
struct ColourSegment {
  double from, to;  // seconds
  Rgb colour;       // 0 or 255 a channel
};
std::string ColourProject(const std::vector<ColourSegment>& segments);

class LiveSession {
 public:
  LiveSession() = default;
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // Writes `projectText` as show.json in a folder of the session's own, starts the editor on it
  // (with `editorOptions` too, such as "--web 0") and the player on `production`, and waits for the
  // player's window. False, with what went wrong in `why`, when either does not come up.
  bool Start(const std::filesystem::path& production, const std::string& projectText, std::string& why,
             const std::string& editorOptions = "");

  void Command(const std::string& line);
  // Saves the project as editors do: a new file renamed over the old one.
  void Save(const std::string& text);
  // Writes the project file in place.
  void Overwrite(const std::string& text);

  // The middle of the player's window as the screen shows it.
  std::optional<Rgb> ShownColour() const;
  bool Shows(const Rgb& colour) const { return ShownColour() == colour; }
  // The playhead the editor printed last, in seconds (-1 before the first), and how many it printed.
  double Playhead() const;
  size_t PlayheadReports() const;

  std::string EditorOut() const { return ReadFileBytes(editorOut_); }
  std::string EditorErr() const { return ReadFileBytes(editorErr_); }
  std::string PlayerErr() const { return ReadFileBytes(playerErr_); }
  // All of the above, for a failure's message.
  std::string Report() const;
  const std::filesystem::path& project() const { return project_; }
  const std::filesystem::path& folder() const { return work_.path(); }

  ChildProcess editor, player;

 private:
  TempDir work_;
  std::filesystem::path project_ = work_.path() / "show.json";
  std::filesystem::path editorOut_ = work_.path() / "editor.out";
  std::filesystem::path editorErr_ = work_.path() / "editor.err";
  std::filesystem::path playerErr_ = work_.path() / "player.err";
  int commands_ = -1;
};

}  // namespace glozmu::testing
