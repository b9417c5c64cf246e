#include "desktop/desktop_guardian.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

#include "desktop/display_modes.h"
#include "desktop/gamma_ramp.h"
#include "desktop/screen_saver.h"
#include "desktop/x_connection.h"

namespace glozmu {

DesktopGuardianState gDesktopGuardian;

namespace {

// Every message: this header, then `length` bytes of the part's copy.
struct MessageHeader {
  uint32_t part = 0;
  uint32_t length = 0;
};
// Far above any real ramp set (16 CRTCs of 4096 entries take 400 KiB).
constexpr uint32_t kMaxMessage = 16u << 20;
constexpr uint32_t kMaxRampSize = 65536;

// --- Copies of the modules' saved state, as bytes ----------------------------------------------

struct Writer {
  std::vector<uint8_t> bytes;
  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Put(&value, sizeof value);
  }
  void Put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
};

// Bounds-checked: a short or oversized copy is refused, never read past.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  template <typename T>
  bool Take(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Take(&value, sizeof value);
  }
  bool Take(void* data, size_t size) {
    if (size > bytes.size() - at) return false;
    std::memcpy(data, bytes.data() + at, size);
    at += size;
    return true;
  }
  bool AtEnd() const { return at == bytes.size(); }
};

std::vector<uint8_t> Encode(GuardedPart part) {
  Writer out;
  switch (part) {
    case GuardedPart::kDisplayMode:
      out.Put(gDisplayModes.savedMode);
      break;
    case GuardedPart::kScreenSaver:
      out.Put(gScreenSaver.savedSettings);
      break;
    case GuardedPart::kGammaRamp:
      out.Put(uint32_t{gGammaRamp.savedThroughVidMode});
      out.Put(uint32_t(gGammaRamp.saved.size()));
      for (const SavedCrtcRamp& ramp : gGammaRamp.saved) {
        const uint32_t size = uint32_t(ramp.red.size());
        out.Put(ramp.crtc);
        out.Put(size);
        for (const std::vector<uint16_t>* colour : {&ramp.red, &ramp.green, &ramp.blue})
          out.Put(colour->data(), size * sizeof(uint16_t));
      }
      break;
    case GuardedPart::kAllGivenBack:
      break;
  }
  return out.bytes;
}

bool DecodeGammaRamps(Reader& in) {
  uint32_t throughVidMode = 0, count = 0;
  if (!in.Take(throughVidMode) || !in.Take(count)) return false;
  std::vector<SavedCrtcRamp> ramps;
  for (uint32_t i = 0; i < count; ++i) {
    SavedCrtcRamp ramp;
    uint32_t size = 0;
    if (!in.Take(ramp.crtc) || !in.Take(size) || size == 0 || size > kMaxRampSize) return false;
    for (std::vector<uint16_t>* colour : {&ramp.red, &ramp.green, &ramp.blue}) {
      colour->resize(size);
      if (!in.Take(colour->data(), size * sizeof(uint16_t))) return false;
    }
    ramps.push_back(std::move(ramp));
  }
  if (!in.AtEnd() || ramps.empty()) return false;
  gGammaRamp.saved = std::move(ramps);
  gGammaRamp.savedThroughVidMode = throughVidMode != 0;
  return true;
}

// A copy that is exactly one record.
template <typename T>
bool TakeWhole(Reader& in, T& record, bool& saved) {
  T copy;
  if (!in.Take(copy) || !in.AtEnd()) return false;
  record = copy;
  saved = true;
  return true;
}

// Takes over a copy into the guardian's own module state; false for a copy that does not parse.
bool Adopt(uint32_t part, const std::vector<uint8_t>& bytes) {
  Reader in{bytes};
  switch (static_cast<GuardedPart>(part)) {
    case GuardedPart::kDisplayMode:
      return TakeWhole(in, gDisplayModes.savedMode, gDisplayModes.saved);
    case GuardedPart::kScreenSaver:
      return TakeWhole(in, gScreenSaver.savedSettings, gScreenSaver.saved);
    case GuardedPart::kGammaRamp:
      return DecodeGammaRamps(in);
    case GuardedPart::kAllGivenBack:
      break;
  }
  return false;
}

// --- The guardian process ----------------------------------------------------------------------

bool ReadAll(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }
// The server is gone, and the desktop with it: nothing left to give back.
int EndOnLostServer(Display*) { _exit(0); }

// Leaves the guardian only its socket and stderr (for its one line). Standard input and output go
// to /dev/null: a reader of the player's output (a capture pipe) must see its end with the player.
int KeepOnlySocket(int socket) {
  const int kept = socket > STDERR_FILENO ? socket : fcntl(socket, F_DUPFD, STDERR_FILENO + 1);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO && null != kept) close(null);
  }
  if (kept > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, unsigned(kept) - 1, 0);
  close_range(unsigned(kept) + 1, ~0u, 0);
  return kept;
}

[[noreturn]] void RunGuardian(int socket) {
  prctl(PR_SET_NAME, "glozmu-guardian");
  // Ctrl+C and a closing terminal reach the whole process group: the guardian must outlive the
  // player to give the desktop back, and it ends by itself when the player has gone.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(signal, SIG_IGN);
  for (int signal : {SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, SIG_DFL);
  const int fd = KeepOnlySocket(socket);
  // A connection the player opened before the fork is the player's: never speak on it.
  gXConnection.display = nullptr;
  ResetDisplayModes();
  ResetGammaRamp();
  ResetScreenSaver();
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(EndOnLostServer);

  bool holding = false;
  bool dismissed = false;
  for (;;) {
    MessageHeader header;
    if (!ReadAll(fd, &header, sizeof header) || header.length > kMaxMessage) break;
    std::vector<uint8_t> bytes(header.length);
    if (!ReadAll(fd, bytes.data(), bytes.size())) break;
    if (header.part == uint32_t(GuardedPart::kAllGivenBack)) {
      dismissed = true;
    } else if (Adopt(header.part, bytes)) {
      holding = true;
      dismissed = false;
      // Connected while the player lives, so that giving back needs no new connection.
      DesktopConnection();
    }
  }
  if (holding && !dismissed) {
    RestoreGammaRamp();
    RestoreScreenSaver();
    RestoreDisplayMode();
    static const char kLine[] =
        "glozmu: the player ended without giving the desktop back; the guardian did\n";
    ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)ignored;
  }
  _exit(0);
}

// --- The player's end --------------------------------------------------------------------------

bool SendAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

void Send(GuardedPart part, const std::vector<uint8_t>& bytes) {
  const MessageHeader header{uint32_t(part), uint32_t(bytes.size())};
  if (!SendAll(gDesktopGuardian.socket, &header, sizeof header) ||
      !SendAll(gDesktopGuardian.socket, bytes.data(), bytes.size())) {
    // The guardian has gone; the player's own exit actions still give the desktop back.
    close(gDesktopGuardian.socket);
    gDesktopGuardian.socket = -1;
  }
}

}  // namespace

bool StartDesktopGuardian() {
  if (gDesktopGuardian.socket >= 0) return true;
  int ends[2];
  // Close-on-exec: a program the player starts must not hold the guardian's socket open.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) {
    close(ends[0]);
    RunGuardian(ends[1]);
  }
  close(ends[1]);
  gDesktopGuardian.pid = pid;
  gDesktopGuardian.socket = ends[0];
  return true;
}

void GuardSavedState(GuardedPart part) {
  if (gDesktopGuardian.socket >= 0) Send(part, Encode(part));
}

void DismissDesktopGuardian() {
  if (gDesktopGuardian.socket < 0) return;
  Send(GuardedPart::kAllGivenBack, {});
  if (gDesktopGuardian.socket >= 0) close(gDesktopGuardian.socket);
  gDesktopGuardian.socket = -1;
}

void ResetDesktopGuardian() {
  DismissDesktopGuardian();
  if (gDesktopGuardian.pid > 0) waitpid(gDesktopGuardian.pid, nullptr, 0);
  gDesktopGuardian = DesktopGuardianState{};
}

}  // namespace glozmu
