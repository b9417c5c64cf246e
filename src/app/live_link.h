// The live link to the sequencer editor: an optional library, zep_live.so, found beside the
// executable or in its installed folder only (app/install_layout.h). When it loads, offers all five
// entry points and its start call reports the editor connected, the player asks whether to run in
// debug mode; there the frame loop reports the playhead once a frame, follows the editor when it
// moves it, and swaps in a project the editor pushes, without restarting. The library's calls never
// block and it is never unloaded.
#pragma once

#include <cstdint>

#include "core/dynamic_library.h"
#include "project/sequencer_project.h"

namespace glozmu {

inline constexpr char kLiveLinkLibrary[] = "zep_live.so";
// One unit of the playhead exchanged with the editor, in ms.
inline constexpr int32_t kLiveLinkUnitMs = 40;

// The library's entry points, with C linkage.
using StartSockEntry = int32_t (*)();
using SetFrameEntry = int32_t (*)(int32_t);
using ReloadEntry = bool (*)();
using ScriptAddrEntry = const void* (*)();
using ScriptLenEntry = int32_t (*)();

struct LiveLinkState {
  bool active = false;     // loaded, all five entry points found, and the start call returned 1
  DynamicLibrary library;  // kept loaded for the rest of the run once opened
  StartSockEntry startSock = nullptr;
  SetFrameEntry setFrame = nullptr;
  ReloadEntry reload = nullptr;
  ScriptAddrEntry scriptAddr = nullptr;
  ScriptLenEntry scriptLen = nullptr;
};
extern LiveLinkState gLiveLink;
// Inactive, with no entry points; a library already loaded stays loaded.
void ResetLiveLink();

// Loads zep_live.so from beside the executable or its installed folder and starts it; true when
// the editor is connected.
bool StartLiveLink();
// The same with a library already loaded (tests hand in stand-ins this way).
bool StartLiveLinkWith(DynamicLibrary library);

// The entry points while the link is active; inactive: false, null, -1 and the argument.
bool LiveLinkReloadPending();
const void* LiveLinkScriptAddress();
int32_t LiveLinkScriptLength();
int32_t LiveLinkSetFrame(int32_t unit);

// Debug mode's exchange, once a display call before the frame is worked out: swaps in the
// editor's new project if it has one (a block that ends early keeps the old project), reports the
// playhead in 40 ms units and seeks the soundtrack where the editor wants it. Returns the
// position to draw, in ms: `streamMs` unless the editor moved the playhead.
int32_t ExchangeLiveLinkPlayhead(SequencerProject& project, int32_t streamMs);

}  // namespace glozmu
