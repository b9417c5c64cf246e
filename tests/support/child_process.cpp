/*
 * Starts shell commands as child processes and follows them by polling. The exit status can be
 * collected only once, so Running stores it in status_ when it sees the child gone; kTimedOut
 * there means that no status has been collected yet.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace glozmu::testing {
namespace {

constexpr auto kPollInterval = 20ms;

// Exit codes stay below 256, so the offset keeps signals apart: exit 3 gives 3, SIGKILL gives
// 1009.
int Decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status); }

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && Running()) {
    kill(pid_, SIGKILL);
    Wait(10s);
  }
}

bool ChildProcess::Start(const std::string& command) {
  // `env` takes leading NAME=VALUE words; exec makes the program the child itself.
  const std::string line = "exec env " + command;
  pid_ = fork();
  if (pid_ == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), nullptr);
    // Reached only if exec fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
  }
  status_ = kTimedOut;
  return pid_ > 0;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || status_ != kTimedOut) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = Decode(status);
  return false;
}

int ChildProcess::Wait(std::chrono::milliseconds deadline) {
  if (pid_ <= 0) return kTimedOut;
  if (!WaitUntil([this] { return !Running(); }, deadline)) {
    kill(pid_, SIGKILL);
    int status = 0;
    // May block, but only briefly, since SIGKILL cannot be caught.
    waitpid(pid_, &status, 0);
    status_ = Decode(status);
    return kTimedOut;
  }
  return status_;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && Running()) kill(pid_, signal);
}

int RunWithDeadline(const std::string& command, std::chrono::milliseconds deadline) {
  ChildProcess child(command);
  return child.Wait(deadline);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the clock, so even a zero deadline tries the condition once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string BuiltProgram(const std::string& name) { return std::string(GLOZMU_BINARY_DIR) + "/" + name; }

}  // namespace glozmu::testing
