#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "support/requirements.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace glozmu {
namespace {

class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentValue() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(MessageBox, PrintsAndAnswersWithoutAWindowWhenAskedTo) {
  const struct {
    const char* mode;
    MessageButtons buttons;
    bool answer;
  } cases[] = {
      {"stderr:yes", MessageButtons::kYesNo, true},
      {"stderr:no", MessageButtons::kYesNo, false},
      {"stderr:no", MessageButtons::kOk, true},
  };
  for (const auto& c : cases) {
    EnvironmentValue mode("GLOZMU_MESSAGES", c.mode);
    ::testing::internal::CaptureStderr();
    const bool answer = ShowMessageBox(
        "This fullscreen mode couldn't be initialized.\rPlease choose another mode in the "
        "Settings Screen.",
        "640x480:16", MessageIcon::kWarning, c.buttons);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "640x480:16: This fullscreen mode couldn't be initialized.\nPlease choose another mode in the "
              "Settings Screen.\n")
        << c.mode;
    EXPECT_EQ(answer, c.answer) << c.mode;
  }
}

// The box runs its own loop; a timeout finds its window and presses the wanted button.
struct Press {
  const char* button;
  std::string caption;
};

void FindAndPress(void* data) {
  auto* press = static_cast<Press*>(data);
  Fl_Window* window = Fl::first_window();
  if (window == nullptr) return Fl::repeat_timeout(0.05, FindAndPress, data);
  press->caption = window->label() ? window->label() : "";
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* child = window->child(i);
    if (child->label() && std::strcmp(child->label(), press->button) == 0) {
      child->do_callback();
      return;
    }
  }
  window->hide();
}

TEST(MessageBox, ShowsAnFltkBoxWithCaptionAndAnswer) {
  GLOZMU_REQUIRE_DISPLAY();
  EnvironmentValue mode("GLOZMU_MESSAGES", nullptr);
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
  EXPECT_TRUE(ShowMessageBox("Launcher: WinCreate failed.", "Warning", MessageIcon::kNone));
  EXPECT_EQ(close.caption, "Warning");
}

}  // namespace
}  // namespace glozmu
