// glozmu-live: the editor stand-in for authoring with a running player (see live_editor.h), and
// with --web the studio page beside it (studio_requests.h).
#include "cli/command_line.h"
#include "live/live_messages.h"
#include "live_editor.h"
#include "studio_requests.h"
#include "studio_server.h"

namespace {

// Serves as the help of both the program and its one unnamed command, so it has to describe every
// option listed in main.
const char kUsage[] =
    R"(usage: glozmu-live [--port N] [--web PORT [--music FILE.mp3]] PROJECT.json|PROJECT.sqp

The editor stand-in. Listens on 127.0.0.1 for a player started in debug mode (start glozmu with
zep_live.so beside it and answer Yes to the question), sends it the project when it connects and
again each time the file is saved: a JSON source is compiled as glozmu-sqp build does, and a
mistake is printed with where it is while the player keeps the last good project. Prints the
playhead the player reports ("playhead 12.34 s").

Commands on standard input:
  seek SECONDS     move the playhead (and the music) there
  pause            hold the playhead where it is (seek moves the held place)
  play             let it run again
  loop FROM TO     play FROM to TO seconds over and over; "loop" alone ends the loop
  reload           build and send the project now
  quit             end; the player plays on by itself

Options:
  --port N         the port (0: any free one); default GLOZMU_LIVE_PORT, else 7470. The first
                   line printed names it.
  --web PORT       also serve the studio, a timeline editor page, on 127.0.0.1:PORT (0: any
                   free port); the first line printed is "studio: http://127.0.0.1:PORT/". Edits
                   in the page are checked by the project compiler and saved to PROJECT.json.
  --music FILE     the soundtrack the studio shows and its spectrum curves hear; default the
                   "music" of PROJECT.studio.json beside the project (which also keeps the tempo)
  --help, --version
)";

// Starts the studio first, if asked for, and then stays in the editor loop until quit or a signal.
// The loop's status becomes the exit status.
int Run(const glozmu::cli::Arguments& arguments) {
  using namespace glozmu;
  // --port wins over the environment's port. The option's range of 0 to 65535 lets the later cast
  // to uint16_t keep the value.
  const int32_t port = cli::IntegerOption(arguments, "--port", live::PortFromEnvironment());
  const std::string& project = arguments.positional[0];
  if (cli::HasOption(arguments, "--web")) {
    std::string why;
    // /proc/self/exe is Linux's link to the running program, which finds the executable however it
    // was started.
    if (!live::StartStudioServer(uint16_t(cli::IntegerOption(arguments, "--web", 0)), project,
                                 cli::TextOption(arguments, "--music"), "/proc/self/exe", why))
      return cli::Fail(arguments, why);
    // Set once the studio has started and before the loop runs, so each save the watcher sees
    // reaches the studio's history before the rebuild.
    live::gLiveEditor.onSaved = live::StudioFileChanged;
  } else if (cli::HasOption(arguments, "--music")) {
    // Refused instead of ignored, because nothing but the studio uses the soundtrack.
    return cli::UsageError(arguments, "--music goes with --web");
  }
  const int status = live::RunLiveEditor(project, uint16_t(port));
  // Reached after a failed start of the loop as well, and without --web too.
  live::StopStudioServer();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  namespace cli = glozmu::cli;
  const std::vector<cli::OptionSpec> options{
      cli::Integer("--port", 0, 65535), cli::Integer("--web", 0, 65535), cli::Text("--music", cli::NotEmpty)};
  // The command's name is empty, so no command word is typed, and it takes exactly one positional
  // argument, the project that Run indexes unchecked.
  const cli::ProgramSpec program{"glozmu-live", kUsage, {{"", kUsage, 1, 1, options, Run}}};
  return cli::RunProgram(program, argc, argv);
}
