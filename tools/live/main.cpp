// glozmu-live: the editor stand-in for authoring with a running player (see live_editor.h).
#include <cstdio>
#include <string>
#include <string_view>

#include "live/live_messages.h"
#include "live_editor.h"
#include "cli/tool_command_line.h"

namespace {

const char kUsage[] = R"(usage: glozmu-live [--port N] PROJECT.json|PROJECT.sqp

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
  --help, --version
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace glozmu;
  std::string project;
  int32_t port = live::PortFromEnvironment();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return cli::kExitSuccess;
    }
    if (arg == "--version") {
      std::printf("%s\n", cli::VersionLine("glozmu-live").c_str());
      return cli::kExitSuccess;
    }
    if (arg == "--port" || arg.starts_with("--port=")) {
      const std::string value =
          arg == "--port" ? (i + 1 < argc ? argv[++i] : "") : std::string(arg.substr(7));
      if (!cli::ParseStrictInteger(value, 0, 65535, port)) {
        std::fprintf(stderr, "glozmu-live: --port wants a port number 0..65535, not \"%s\"\n%s",
                     value.c_str(), kUsage);
        return cli::kExitUsage;
      }
    } else if (arg.starts_with("--") || !project.empty()) {
      std::fprintf(stderr, "glozmu-live: unexpected \"%s\"\n%s", argv[i], kUsage);
      return cli::kExitUsage;
    } else {
      project = arg;
    }
  }
  if (project.empty()) {
    std::fprintf(stderr, "glozmu-live: no project given\n%s", kUsage);
    return cli::kExitUsage;
  }
  return live::RunLiveEditor(project, uint16_t(port));
}
