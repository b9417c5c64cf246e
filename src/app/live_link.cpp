/*
 * Connects the player to an editor through five functions looked up in a library and kept in
 * gLiveLink. StartLiveLinkWith has to succeed first; until then the wrappers return neutral values
 * instead of calling through the pointers, so callers need no test of their own.
 */
#include "app/live_link.h"

#include <algorithm>
#include <climits>

#include "app/install_layout.h"
#include "app/show_music.h"
#include "sound/sound.h"

namespace glozmu {

LiveLinkState gLiveLink;

void ResetLiveLink() {
  const DynamicLibrary library = gLiveLink.library;
  gLiveLink = LiveLinkState{};
  gLiveLink.library = library;
}

bool StartLiveLink() { return StartLiveLinkWith(OpenPlayerLibrary(kLiveLinkLibrary)); }

bool StartLiveLinkWith(DynamicLibrary library) {
  LiveLinkState& link = gLiveLink;
  link = LiveLinkState{};
  link.library = library;
  if (library.handle == nullptr) return false;
  link.startSock = reinterpret_cast<StartSockEntry>(LibrarySymbol(library, "STARTSOCK"));
  link.setFrame = reinterpret_cast<SetFrameEntry>(LibrarySymbol(library, "SETFRAME"));
  link.reload = reinterpret_cast<ReloadEntry>(LibrarySymbol(library, "RELOAD"));
  link.scriptAddr = reinterpret_cast<ScriptAddrEntry>(LibrarySymbol(library, "SCRIPTADDR"));
  link.scriptLen = reinterpret_cast<ScriptLenEntry>(LibrarySymbol(library, "SCRIPTLEN"));
  // One missing function is enough to refuse the library, before its start call is made. The
  // pointers already found stay unused, because active is still false.
  if (!link.startSock || !link.setFrame || !link.reload || !link.scriptAddr || !link.scriptLen) return false;
  link.active = link.startSock() == 1;
  return link.active;
}

bool LiveLinkReloadPending() { return gLiveLink.active && gLiveLink.reload(); }

const void* LiveLinkScriptAddress() { return gLiveLink.active ? gLiveLink.scriptAddr() : nullptr; }

int32_t LiveLinkScriptLength() { return gLiveLink.active ? gLiveLink.scriptLen() : -1; }

int32_t LiveLinkSetFrame(int32_t unit) { return gLiveLink.active ? gLiveLink.setFrame(unit) : unit; }

int32_t ExchangeLiveLinkPlayhead(SequencerProject& project, int32_t streamMs) {
  // Comes before the playhead exchange, so the position returned is drawn from the new project.
  if (LiveLinkReloadPending()) ReloadProject(project, LiveLinkScriptAddress(), LiveLinkScriptLength());
  const int32_t sent = streamMs / kLiveLinkUnitMs;
  const int32_t wanted = LiveLinkSetFrame(sent);
  // An editor that sends back the position it got never moves the music, not even to the start
  // of that 40 ms unit.
  if (wanted == sent) return streamMs;
  // A wanted 50 seeks to 2000 ms. The product is formed in 64 bits because a large unit would
  // overflow 32; negative units go to 0.
  const int32_t ms = int32_t(std::clamp<int64_t>(int64_t(wanted) * kLiveLinkUnitMs, 0, INT32_MAX));
  SeekStreamMs(gShowMusic.stream, ms);
  return ms;
}

}  // namespace glozmu
