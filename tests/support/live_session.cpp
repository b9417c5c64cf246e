/*
 * Runs the editor and the player together and watches them from outside. Start writes the project,
 * opens the command pipe, launches the editor, learns its port from what it prints and only then
 * launches the player with that port. Commands travel through the pipe and project changes through
 * the file. Results come back as a pixel of the player's window and as text in the output files,
 * which the query methods read afresh on each call.
 */
#include "support/live_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/x_windows.h"
// After gtest, which x_windows.h brings first: X11 defines None.
#include <X11/Xutil.h>

namespace glozmu::testing {
namespace {

constexpr char kShowWindow[] = "glOZMU";

// Xlib's default handler ends the process on an error, such as a window vanishing between being
// found and being read.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string ColourProject(const std::vector<ColourSegment>& segments) {
  std::string tracks;
  for (const ColourSegment& s : segments) {
    char track[512];
    // Each track stops 1/60 s before its segment's end, so adjoining segments on the layer do not
    // touch: from 2 to 4 gives a length of 1.983333. The integer division maps 255 to 1 and
    // anything from 0 to 254 to 0.
    std::snprintf(track, sizeof track,
                  R"({"start": %.4f, "length": %.6f, "layer": 1, "clips": [{"family": "GL", "command": )"
                  R"("FULLSCREENPOLY", "params": [{"name": "R", "value": %d}, {"name": "G", "value": %d}, )"
                  R"({"name": "B", "value": %d}, {"name": "A", "value": 1}]}]})",
                  s.from, s.to - s.from - 1.0 / 60, s.colour.r / 255, s.colour.g / 255, s.colour.b / 255);
    tracks += (tracks.empty() ? "" : ", ") + std::string(track);
  }
  return R"({"start": 0.0, "end": 30.0, "name": "live", "tracks": [)" + tracks + "]}";
}

LiveSession::~LiveSession() {
  if (commands_ >= 0) close(commands_);
}

bool LiveSession::Start(const std::filesystem::path& production, const std::string& projectText,
                        std::string& why, const std::string& editorOptions) {
  work_.Write("show.json", projectText);
  const auto fifo = work_.path() / "commands";
  // Read and write: neither end waits for the other to open it.
  if (mkfifo(fifo.c_str(), 0600) != 0 || (commands_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC)) < 0) {
    why = "no pipe for the editor's commands";
    return false;
  }
  // Port 0 lets the system choose a free port, so sessions do not collide. Because this process
  // keeps the pipe open for writing, the editor sees no end of input between commands.
  editor.Start(BuiltProgram("glozmu-live") + " --port 0 " + editorOptions + " " + project_.string() + " < " + fifo.string() +
               " > " + editorOut_.string() + " 2> " + editorErr_.string());
  int port = 0;
  // The output may be caught half written; without a number after the text, sscanf fails and the
  // poll goes on.
  if (!WaitUntil([&] {
        const std::string out = EditorOut();
        const size_t at = out.find("glozmu-live: listening on 127.0.0.1:");
        return at != std::string::npos &&
               std::sscanf(out.c_str() + at, "glozmu-live: listening on 127.0.0.1:%d", &port) == 1;
      })) {
    why = "the editor did not listen: " + EditorErr();
    return false;
  }
  player.Start("GLOZMU_MESSAGES=stderr:yes GLOZMU_LIVE_PORT=" + std::to_string(port) + " " +
               BuiltProgram("glozmu") + " --data " + production.string() + " --sound none 2> " +
               playerErr_.string());
  if (!WaitForWindow(nullptr, kShowWindow)) {
    why = "no show window: " + PlayerErr();
    return false;
  }
  return true;
}

void LiveSession::Command(const std::string& line) {
  // The newline ends the command for a reader that takes its input line by line.
  const std::string text = line + "\n";
  if (write(commands_, text.data(), text.size()) != ssize_t(text.size())) std::perror("editor's commands");
}

void LiveSession::Save(const std::string& text) {
  // Both names are in one folder, so the rename replaces the file in a single step and a reader
  // finds either the old text or the new, never a part.
  std::filesystem::rename(work_.Write("show.json.new", text), project_);
}

void LiveSession::Overwrite(const std::string& text) { work_.Write("show.json", text); }

std::optional<Rgb> LiveSession::ShownColour() const {
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<Rgb> colour;
  if (const Window window = FindWindowNamed(display, DefaultRootWindow(display), kShowWindow)) {
    // One pixel at (160, 120), the middle of the 320 × 240 window. With no display, window or
    // image the result stays empty, which equals no colour.
    if (XImage* image = XGetImage(display, window, 160, 120, 1, 1, AllPlanes, ZPixmap)) {
      const unsigned long pixel = XGetPixel(image, 0, 0);
      // Takes the pixel as 8 bits a channel with red highest: 0xFF0000 becomes 255, 0, 0.
      colour = Rgb{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return colour;
}

double LiveSession::Playhead() const {
  const std::string out = EditorOut();
  // Searches from the back, as the output keeps growing and the latest report is the last.
  const size_t at = out.rfind("playhead ");
  double seconds = -1;
  if (at != std::string::npos) std::sscanf(out.c_str() + at, "playhead %lf", &seconds);
  return seconds;
}

size_t LiveSession::PlayheadReports() const {
  const std::string out = EditorOut();
  size_t count = 0;
  for (size_t at = 0; (at = out.find("playhead ", at)) != std::string::npos; ++at) ++count;
  return count;
}

std::string LiveSession::Report() const {
  const std::optional<Rgb> shown = ShownColour();
  const std::string colour =
      shown ? std::to_string(shown->r) + "," + std::to_string(shown->g) + "," + std::to_string(shown->b)
            : "nothing";
  // Only the first 2000 bytes of the editor's output, so that the playhead reports do not swamp
  // the message.
  return "shown " + colour + "\nplayer: " + PlayerErr() + "\neditor: " + EditorErr() + "\n" +
         EditorOut().substr(0, 2000);
}

}  // namespace glozmu::testing
