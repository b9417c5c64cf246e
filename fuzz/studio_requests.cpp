// The studio's request handling over arbitrary requests: "METHOD PATH\n", header lines
// "name: value\n", an empty line, then the body. It never crashes or hangs, a foreign Host is
// always refused, and a request that is not answered 200 leaves the project file as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/file_bytes.h"
#include "studio_requests.h"

namespace {

const char kProject[] = R"({"start": 0, "end": 2, "name": "fuzz", "tracks": [{"start": 0, "length": 1.5,
 "layer": 1, "clips": [{"family": "GL", "command": "FULLSCREENPOLY", "params": [
 {"name": "R", "kind": "spline", "keys": [[0, 0], [0.5, 1], [1, 0]]},
 {"name": "G", "kind": "spectrum", "frequency": 0.1, "amplitude": 1, "phase": 0.01}]}]}]})";

using namespace glozmu::live;

std::string gProjectPath;

// Every run starts from the same project, no studio settings and the studio as it opens that
// project. Opening compiles the project, which took most of a run's time, so the opened state is
// kept and copied back; the file is written again only when a request changed it. The folder is
// in memory where there is one: on a disk, truncating the file stalled in the file system.
void Open() {
  static StudioState opened;
  if (gProjectPath.empty()) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string folder = std::string(base) + "/fuzz_studio_XXXXXX";
      if (mkdtemp(folder.data()) == nullptr) continue;
      gProjectPath = folder + "/show.json";
      break;
    }
    if (gProjectPath.empty()) std::abort();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(gProjectPath).parent_path()); });
    glozmu::WriteFileBytes(gProjectPath, kProject);
    std::string why;
    if (!OpenStudio(gProjectPath, "", "", 8123, why)) std::abort();
    opened = gStudio;
  }
  std::string now;
  if (!glozmu::ReadFileBytes(gProjectPath, now) || now != kProject) glozmu::WriteFileBytes(gProjectPath, kProject);
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(gProjectPath).replace_extension(".studio.json"), ignored);
  gStudio = opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Open();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  StudioRequest request;
  std::string line;
  std::getline(in, line);
  const size_t space = line.find(' ');
  request.method = line.substr(0, space);
  request.path = space == std::string::npos ? "" : line.substr(space + 1);
  while (std::getline(in, line) && !line.empty()) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) request.headers[line.substr(0, colon)] = line.substr(colon + 2);
  }
  request.body.assign(std::istreambuf_iterator<char>(in), {});
  const StudioResponse response = HandleStudioRequest(request);
  if (!StudioHostAllowed(request) && response.status != 403) std::abort();
  std::string after;
  glozmu::ReadFileBytes(gProjectPath, after);
  if (response.status != 200 && after != kProject) std::abort();
  return 0;
}
