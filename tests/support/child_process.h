// Programs run from a test: the player and the tools as child processes, waited for with a deadline
// and killed when the test ends, so that a hung child fails its test instead of hanging the run.
// Tests poll for the states they wait on (a window appearing, a ramp changing) instead of sleeping
// for a fixed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace glozmu::testing {

using namespace std::chrono_literals;

// Long enough for a loaded machine running the sanitizer build; a child still running then is hung.
constexpr std::chrono::milliseconds kChildDeadline = 120s;

// What Wait returns when the deadline passed (the child has been killed).
constexpr int kTimedOut = -1;

// A shell command, optionally led by NAME=VALUE words; the child is the program itself, so signals
// reach it.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(const std::string& command) { Start(command); }
  ~ChildProcess();  // kills and reaps a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& command);
  pid_t pid() const { return pid_; }
  bool Running();
  // The exit code, 1000 + the signal that ended it, or kTimedOut (the child is then killed).
  int Wait(std::chrono::milliseconds deadline = kChildDeadline);
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  int status_ = kTimedOut;
};

// Runs the command to its end (see ChildProcess::Wait for the result).
int RunWithDeadline(const std::string& command, std::chrono::milliseconds deadline = kChildDeadline);

// Polls until the condition holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30s);

// A program built beside the player (GLOZMU_BINARY_DIR/name).
std::string BuiltProgram(const std::string& name);

}  // namespace glozmu::testing
