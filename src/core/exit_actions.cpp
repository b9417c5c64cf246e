#include "core/exit_actions.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace glozmu {

ExitActionsState gExitActions;

namespace {

constexpr unsigned kLateTerminationSeconds = 2;

// "text" + decimal signal number + "\n" on stderr, with write(2) alone: safe in a signal handler.
void WriteSignalLine(const char* text, int signal) {
  char line[160];
  size_t length = std::strlen(text);
  if (length > sizeof line - 16) length = sizeof line - 16;
  std::memcpy(line, text, length);
  char digits[12];
  int count = 0;
  unsigned value = static_cast<unsigned>(signal);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < 10);
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  ssize_t ignored = write(STDERR_FILENO, line, length);
  (void)ignored;
}

void OnFatalSignal(int signal) {
  WriteSignalLine("glozmu: fatal signal ", signal);
  // SA_RESETHAND gave the signal its default action back: re-raised, it ends the process (and
  // leaves a core dump where those are enabled).
  raise(signal);
}

void OnLateTermination(int) {
  WriteSignalLine("glozmu: the show did not stop in time; ending at once after signal ",
                  gExitActions.pendingSignal);
  _exit(128 + static_cast<int>(gExitActions.pendingSignal));
}

void OnTerminationSignal(int signal) {
  if (gExitActions.pendingSignal != 0) return;
  gExitActions.pendingSignal = signal;
  // The main loop normally ends the program within a frame; a loop stuck elsewhere gets two seconds.
  alarm(kLateTerminationSeconds);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void RegisterExitAction(ExitAction action) { gExitActions.actions.push_back(action); }

void EndProgram(int code) {
  // Ending in order now: the late-termination alarm must not cut the actions short.
  alarm(0);
  gExitActions.ending = true;
  // Each action leaves the list before it runs, so one that ends the program again never runs twice.
  while (!gExitActions.actions.empty()) {
    const ExitAction action = gExitActions.actions.back();
    gExitActions.actions.pop_back();
    if (action) action();
  }
  std::fflush(nullptr);
  // Skip static destructors: GLUT and the sound threads may still hold what they would free.
  std::_Exit(code);
}

void InstallExitSignalHandlers() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) Install(signal, OnTerminationSignal, SA_RESTART);
  Install(SIGALRM, OnLateTermination, 0);
  // A reader that goes away (ffmpeg on a capture pipe) must give a write error, not a silent death.
  Install(SIGPIPE, SIG_IGN, 0);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Install(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void CheckTerminationRequest() {
  const int signal = gExitActions.pendingSignal;
  if (signal != 0 && !gExitActions.ending) EndProgram(128 + signal);
}

void ResetExitActions() {
  alarm(0);
  gExitActions.actions.clear();
  gExitActions.pendingSignal = 0;
  gExitActions.ending = false;
}

}  // namespace glozmu
