#include "live/zep_live.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "live/live_messages.h"
#include "live/live_socket.h"

namespace glozmu::live {
namespace {

struct ZepLiveState {
  uint16_t port = PortFromEnvironment();  // the editor's, read once when the player loads the library
  std::mutex lock;  // held only to read or change the fields below, never across socket calls
  bool connected = false;
  int socket = -1;
  int wake = -1;          // eventfd: the player's position changed and is to be sent
  int32_t reported = -1;  // the last position SETFRAME got
  bool hold = false;      // return `wanted` until the editor says otherwise
  bool moveOnce = false;  // return `wanted` once
  int32_t wanted = 0;
  bool projectPending = false;
  std::vector<uint8_t> pending;    // the newest project received, not yet announced by RELOAD
  std::vector<uint8_t> delivered;  // the project RELOAD announced; read by the player after it
};
// Never destroyed: the connection's thread may still be running while the process exits.
ZepLiveState& gZepLive = *new ZepLiveState;

// Closes the connection; the player plays on as if the editor had never moved the playhead.
void Disconnect() {
  ZepLiveState& state = gZepLive;
  std::lock_guard guard(state.lock);
  state.connected = false;
  state.hold = state.moveOnce = state.projectPending = false;
  state.pending.clear();
  close(state.socket);
  close(state.wake);
  state.socket = state.wake = -1;
}

// Takes one message from the editor; false for one the editor may not send.
bool Apply(Message& message) {
  ZepLiveState& state = gZepLive;
  std::lock_guard guard(state.lock);
  switch (message.type) {
    case kPlayhead:
      state.wanted = message.unit;
      state.hold = message.hold;
      state.moveOnce = !message.hold;
      return true;
    case kProject:
      state.pending.swap(message.project);
      state.projectPending = true;
      return true;
    default:
      return false;
  }
}

void RunConnection(int socket, int wake) {
  Inbox inbox;
  int32_t sent = -1;
  for (;;) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
      int32_t position;
      {
        std::lock_guard guard(gZepLive.lock);
        position = gZepLive.reported;
      }
      if (position != sent) {
        if (!SendAll(socket, EncodePosition(position))) break;
        sent = position;
      }
    }
    if (fds[0].revents != 0) {
      if (!ReceiveSome(socket, inbox)) break;
      Message message;
      ReadResult result;
      while ((result = NextMessage(inbox, message)) == ReadResult::kMessage)
        if (!Apply(message)) break;
      if (result != ReadResult::kNeedMore) break;
    }
  }
  Disconnect();
}

}  // namespace
}  // namespace glozmu::live

using namespace glozmu::live;

int32_t STARTSOCK() {
  ZepLiveState& state = gZepLive;
  {
    std::lock_guard guard(state.lock);
    if (state.connected) return 1;
  }
  const int socket = ConnectLoopback(state.port);
  if (socket < 0) return 0;
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0 || !SendAll(socket, EncodeHello())) {
    close(socket);
    if (wake >= 0) close(wake);
    return 0;
  }
  {
    std::lock_guard guard(state.lock);
    state.connected = true;
    state.socket = socket;
    state.wake = wake;
  }
  std::thread(RunConnection, socket, wake).detach();
  return 1;
}

int32_t SETFRAME(int32_t unit) {
  ZepLiveState& state = gZepLive;
  std::lock_guard guard(state.lock);
  if (!state.connected) return unit;
  if (unit != state.reported && unit >= 0) {
    state.reported = unit;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(state.wake, &one, sizeof one);
  }
  if (state.hold) return state.wanted;
  if (state.moveOnce) {
    state.moveOnce = false;
    return state.wanted;
  }
  return unit;
}

bool RELOAD() {
  ZepLiveState& state = gZepLive;
  std::lock_guard guard(state.lock);
  if (!state.connected || !state.projectPending) return false;
  state.delivered.swap(state.pending);
  state.pending.clear();
  state.projectPending = false;
  return true;
}

const void* SCRIPTADDR() {
  std::lock_guard guard(gZepLive.lock);
  return gZepLive.delivered.data();
}

int32_t SCRIPTLEN() {
  std::lock_guard guard(gZepLive.lock);
  return int32_t(gZepLive.delivered.size());
}
