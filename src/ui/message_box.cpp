/*
 * Shows a text in an FLTK dialog or prints it to stderr, as the shared mode read at each call
 * decides, and reduces the answer to a bool.
 */
#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>

namespace glozmu {

MessageBoxState gMessageBoxes;

void ResetMessageBoxes() { gMessageBoxes = MessageBoxState{}; }

MessageMode MessageModeFor(const char* messages, bool haveDisplay) {
  // The exact match must come first, since the prefix test below also accepts stderr:yes and would
  // answer No.
  if (messages != nullptr && std::strcmp(messages, "stderr:yes") == 0) return MessageMode::kStderrYes;
  if (messages != nullptr && std::strncmp(messages, "stderr", 6) == 0) return MessageMode::kStderrNo;
  if (!haveDisplay) return MessageMode::kStderrNo;
  return MessageMode::kWindow;
}

std::string MessageBoxText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (c == '\r') c = '\n';
  return shown;
}

bool ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                    MessageButtons buttons) {
  // The C calls below need terminated strings, which a string_view does not promise.
  const std::string shown = MessageBoxText(text);
  const std::string title(caption);
  const MessageMode mode = gMessageBoxes.mode;
  if (mode != MessageMode::kWindow) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), shown.c_str());
    std::fflush(stderr);
    return buttons == MessageButtons::kOk || mode == MessageMode::kStderrYes;
  }
  fl_message_title(title.c_str());
  // The result is the button's index: No is 0, as is Escape, and Yes is 1.
  if (buttons == MessageButtons::kYesNo) return fl_choice("%s", fl_no, fl_yes, nullptr, shown.c_str()) == 1;
  if (icon == MessageIcon::kWarning) {
    fl_alert("%s", shown.c_str());
  } else {
    fl_message("%s", shown.c_str());
  }
  return true;
}

}  // namespace glozmu
