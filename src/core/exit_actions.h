// Orderly end of the program. Whatever changed the desktop (display mode, gamma ramp, screen
// saver) or holds a device registers an action to undo it; every exit path runs them newest first,
// including termination and fatal signals.
#pragma once

namespace glozmu {

using ExitAction = void (*)();

// Appends an action to the exit list.
void RegisterExitAction(ExitAction action);

// Runs the exit actions, newest first, then ends the process with the code.
[[noreturn]] void EndProgram(int code);

// SIGINT, SIGTERM and SIGHUP ask the main loop to end through EndProgram (it polls
// CheckTerminationRequest); if it does not get there within two seconds, or on a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), the actions run from the signal handler itself.
void InstallExitSignalHandlers();

// Ends the program through EndProgram(128 + signal) when a termination signal has arrived.
void CheckTerminationRequest();

// Empties the exit list without running it (tests).
void ResetExitActions();

}  // namespace glozmu
