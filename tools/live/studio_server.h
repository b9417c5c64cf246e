// The studio's HTTP server: cpp-httplib on 127.0.0.1, every request handed to
// HandleStudioRequest under the editor's lock, and the event stream of the playhead (25 a second).
#pragma once

#include <cstdint>
#include <string>

namespace glozmu::live {

// Binds 127.0.0.1:port (0: any free port), opens the studio on the project and prints
// "studio: http://127.0.0.1:PORT/" first. False, with why, when either fails.
bool StartStudioServer(uint16_t port, const std::string& projectPath, const std::string& musicPath,
                       const std::string& executable, std::string& why);
// Ends the event streams and the server; safe without a server.
void StopStudioServer();

}  // namespace glozmu::live
