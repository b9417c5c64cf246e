// Orderly end of the program. Whatever changed the desktop (display mode, gamma ramp, screen
// saver) or holds a device registers an action to undo it, and EndProgram runs them newest first.
//
// Signal handlers never run the actions: a handler may have interrupted the very code an action
// needs (the mixer holding its lock, malloc, Xlib), and a crash in the mixing thread would join
// that thread from itself. The handlers only write a line and end the process; after such an end
// the desktop guardian gives the desktop back (desktop/desktop_guardian.h).
#pragma once

#include <csignal>
#include <vector>

namespace glozmu {

using ExitAction = void (*)();

struct ExitActionsState {
  std::vector<ExitAction> actions;          // in the order they were registered
  volatile sig_atomic_t pendingSignal = 0;  // a termination signal the main loop has yet to act on
  bool ending = false;                      // EndProgram is running the actions
};
extern ExitActionsState gExitActions;

// Appends an action to the exit list.
void RegisterExitAction(ExitAction action);

// Runs the exit actions, newest first, then ends the process with the code. An action that ends
// the program again goes on with the actions still left.
[[noreturn]] void EndProgram(int code);

// SIGINT, SIGTERM and SIGHUP ask the main loop to end through EndProgram (it polls
// CheckTerminationRequest); a loop that does not get there within two seconds is ended at once with
// 128 + signal. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) write one line and end the
// process by the signal itself. SIGPIPE is ignored.
void InstallExitSignalHandlers();

// Ends the program through EndProgram(128 + signal) when a termination signal has arrived.
void CheckTerminationRequest();

// Empties the exit list without running it, forgets a pending signal and cancels its alarm.
void ResetExitActions();

}  // namespace glozmu
