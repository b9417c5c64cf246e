// zep_live.so: the player's link to the editor (glozmu-live), loaded by the player by absolute path,
// beside its executable or in its installed folder. STARTSOCK connects to the editor on 127.0.0.1
// (port GLOZMU_LIVE_PORT as it was when the library was loaded, else 7470) and hands the connection to a thread of the library's own; the other calls
// only look at what that thread received and never wait on the socket. A malformed message or a lost editor
// closes the connection, and from then on the player plays as if the editor never moved the playhead:
// SETFRAME returns its argument and RELOAD false. The library listens on nothing.
#pragma once

#include <cstdint>

#define ZEP_LIVE_EXPORT extern "C" __attribute__((visibility("default")))

// 1 when the editor is connected, else 0.
ZEP_LIVE_EXPORT int32_t STARTSOCK();
// Reports the playhead (40 ms units) and returns where the editor wants it.
ZEP_LIVE_EXPORT int32_t SETFRAME(int32_t unit);
// True once for each project the editor sent; SCRIPTADDR and SCRIPTLEN then describe it until the
// next RELOAD that returns true.
ZEP_LIVE_EXPORT bool RELOAD();
ZEP_LIVE_EXPORT const void* SCRIPTADDR();
ZEP_LIVE_EXPORT int32_t SCRIPTLEN();
