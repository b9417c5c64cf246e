// The engine's message boxes (warnings, failures, the debug question) on FLTK. For automation a
// box can instead be printed as "caption: text" on stderr and answered without showing anything;
// start-up chooses the mode once (GLOZMU_MESSAGES=stderr:yes or stderr:no, or no display to show
// a window on) and sets it here.
#pragma once

#include <string>
#include <string_view>

namespace glozmu {

enum class MessageIcon { kNone, kWarning, kQuestion };
enum class MessageButtons { kOk, kYesNo };

enum class MessageMode {
  kWindow,     // an FLTK box
  kStderrYes,  // printed, and a question is answered Yes
  kStderrNo,   // printed, and a question is answered No
};

struct MessageBoxState {
  // Until start-up says otherwise, boxes are printed with the cautious answer: code that runs
  // without the player (tests, benchmarks) never waits on a window.
  MessageMode mode = MessageMode::kStderrNo;
};
extern MessageBoxState gMessageBoxes;
void ResetMessageBoxes();

// The mode for the value of GLOZMU_MESSAGES (null when unset) on a desktop with or without a
// display. Without a display FLTK would end the process, so boxes are printed there.
MessageMode MessageModeFor(const char* messages, bool haveDisplay);

// Shows the box and waits for the answer; true for Yes (and for every OK box). Line breaks are
// written as CR in the engine's texts.
bool ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                    MessageButtons buttons = MessageButtons::kOk);

// The text as a box shows it: CR line breaks become newlines.
std::string MessageBoxText(std::string_view text);

}  // namespace glozmu
