// The engine's message boxes (warnings, failures, the debug question) on FLTK. For automation the
// environment variable GLOZMU_MESSAGES=stderr:yes (or stderr:no) prints each box as
// "caption: text" on stderr and answers it without showing anything.
#pragma once

#include <string>
#include <string_view>

namespace glozmu {

enum class MessageIcon { kNone, kWarning, kQuestion };
enum class MessageButtons { kOk, kYesNo };

// Shows the box and waits for the answer; true for Yes (and for every OK box). Line breaks are
// written as CR in the engine's texts.
bool ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                    MessageButtons buttons = MessageButtons::kOk);

// The text as a box shows it: CR line breaks become newlines.
std::string MessageBoxText(std::string_view text);

}  // namespace glozmu
