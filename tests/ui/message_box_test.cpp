/*
 * Checks how a message box picks its mode, what it prints and answers when it runs without a
 * window, and what its FLTK window returns for each button. The mode lives in the global
 * gMessageBoxes, which the fixture resets before each test. A window blocks its caller, so those
 * tests queue a timeout first, and its callback presses a button from inside the box's own loop.
 */
#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "support/requirements.h"

#include <cstring>
#include <string>

namespace glozmu {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessageBoxes(); }
};

// A stderr setting wins over an available display, and without the :yes suffix it answers no. With
// the variable unset, the display alone decides.
TEST_F(MessageBoxTest, ModeComesFromTheVariableAndTheDisplay) {
  const struct {
    const char* messages;
    bool display;
    MessageMode mode;
  } cases[] = {
      {nullptr, true, MessageMode::kWindow},         {nullptr, false, MessageMode::kStderrNo},
      {"stderr:yes", true, MessageMode::kStderrYes}, {"stderr:yes", false, MessageMode::kStderrYes},
      {"stderr:no", true, MessageMode::kStderrNo},   {"stderr", true, MessageMode::kStderrNo},
      {"window", true, MessageMode::kWindow},        {"", false, MessageMode::kStderrNo},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageModeFor(c.messages, c.display), c.mode)
        << (c.messages ? c.messages : "unset") << c.display;
}

TEST_F(MessageBoxTest, PrintsAndAnswersWithoutAWindowWhenAskedTo) {
  const struct {
    MessageMode mode;
    MessageButtons buttons;
    bool answer;
  } cases[] = {
      {MessageMode::kStderrYes, MessageButtons::kYesNo, true},
      {MessageMode::kStderrNo, MessageButtons::kYesNo, false},
      {MessageMode::kStderrNo, MessageButtons::kOk, true},
  };
  for (const auto& c : cases) {
    gMessageBoxes.mode = c.mode;
    ::testing::internal::CaptureStderr();
    // The carriage return in the text has to come out as a newline, after the caption and a colon.
    // An OK box answers true even in the mode that answers no.
    const bool answer = ShowMessageBox(
        "This fullscreen mode couldn't be initialized.\rPlease choose another mode in the "
        "Settings Screen.",
        "640x480:16", MessageIcon::kWarning, c.buttons);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "640x480:16: This fullscreen mode couldn't be initialized.\nPlease choose another mode in the "
              "Settings Screen.\n")
        << int(c.mode);
    EXPECT_EQ(answer, c.answer) << int(c.mode);
  }
}

// The box runs its own loop; a timeout finds its window and presses the wanted button.
struct Press {
  const char* button;
  // Filled in by the callback, because the window is gone by the time the test can look.
  std::string caption;
};

// The Press behind data is a local of the test; it stays valid because ShowMessageBox does not
// return before the window closes.
void FindAndPress(void* data) {
  auto* press = static_cast<Press*>(data);
  Fl_Window* window = Fl::first_window();
  // The box may not be up yet, so the callback queues itself again every 0.05 seconds until a
  // window exists.
  if (window == nullptr) return Fl::repeat_timeout(0.05, FindAndPress, data);
  press->caption = window->label() ? window->label() : "";
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* child = window->child(i);
    if (child->label() && std::strcmp(child->label(), press->button) == 0) {
      child->do_callback();
      return;
    }
  }
  // Without a matching button the window is closed anyway, so that the test fails on its answer
  // instead of hanging.
  window->hide();
}

TEST_F(MessageBoxTest, ShowsAnFltkBoxWithCaptionAndAnswer) {
  GLOZMU_REQUIRE_DISPLAY();
  gMessageBoxes.mode = MessageMode::kWindow;
  for (const char* button : {"Yes", "No"}) {
    Press press{button, ""};
    Fl::add_timeout(0.2, FindAndPress, &press);
    const bool answer =
        ShowMessageBox("ZEP_DEBUG_MODE=TRUE", "ZEP", MessageIcon::kQuestion, MessageButtons::kYesNo);
    EXPECT_EQ(answer, std::strcmp(button, "Yes") == 0);
    EXPECT_EQ(press.caption, "ZEP");
  }
  Press close{"Close", ""};
  Fl::add_timeout(0.2, FindAndPress, &close);
  // The buttons argument is left at its default, which gives a single Close button and the answer
  // true.
  EXPECT_TRUE(ShowMessageBox("Launcher: WinCreate failed.", "Warning", MessageIcon::kNone));
  EXPECT_EQ(close.caption, "Warning");
}

}  // namespace
}  // namespace glozmu
