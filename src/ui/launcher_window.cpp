#include "ui/launcher_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <X11/Xlib.h>

#include "core/exit_actions.h"
#include "ui/message_box.h"

namespace glozmu {

LauncherWindow launcherWindow;

namespace {

constexpr int kWidth = 210;
constexpr int kHeight = 385;
constexpr int kFontSize = 12;     // Tahoma at a 15-pixel cell
constexpr int kComboHeight = 21;  // the closed drop-down list; the open list is the combo's own

class LauncherFrame : public Fl_Window {
 public:
  using Fl_Window::Fl_Window;

 protected:
  void draw() override {
    Fl_Window::draw();
    fl_font(FL_HELVETICA, kFontSize);
    fl_color(fl_rgb_color(0, 0, 128));
    const struct {
      const char* text;
      int y;
    } labels[] = {
        {"Resolution / Bits", 10}, {"Textures", 90}, {"Sound Driver", 190}, {"Gamma Correction", 250}};
    for (const auto& label : labels)
      fl_draw(label.text, 10, label.y, 1000, 1000, FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
  }
};

// Every close request (the button, the window manager, Escape) stores the settings first.
void OnClose(Fl_Widget*, void*) {
  LauncherWindow& w = launcherWindow;
  w.choices.fullscreen = w.fullscreen->value() != 0;
  w.choices.textureCompression = w.compression->value() != 0 ? 1 : 0;
  w.choices.trilinearFilter = w.trilinear->value() != 0 ? 1 : 0;
  w.choices.textureDepth = w.texture->value();
  w.choices.soundDriver = w.sound->value();
  w.choices.gammaChoice = w.gamma->value();
  w.choices.modeIndex = w.resolution->value();
  w.closed = true;
  w.window->hide();
}

void OnTrip(Fl_Widget*, void*) { launcherWindow.window->do_callback(); }

void OnQuit(Fl_Widget*, void*) { EndProgram(0); }

Fl_Check_Button* AddCheckBox(const char* text, int y) {
  auto* box = new Fl_Check_Button(20, y, 175, 20, text);
  box->labelsize(kFontSize);
  box->value(1);
  return box;
}

Fl_Choice* AddCombo(int y, std::initializer_list<const char*> items) {
  auto* combo = new Fl_Choice(20, y, 135, kComboHeight);
  combo->textsize(kFontSize);
  for (const char* item : items) combo->add(item);
  combo->value(0);
  return combo;
}

// The mode list as menu items of its own: FLTK's add() would merge equal texts and read '/' as a
// submenu, but every mode must stay an item so that item index = mode number.
std::vector<std::string> modeTexts;
std::vector<Fl_Menu_Item> modeItems;

}  // namespace

std::string ModeText(const DisplayMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " / " + std::to_string(mode.bits);
}

bool BuildLauncherWindow(const std::vector<DisplayMode>& modes) {
  DestroyLauncherWindow();
  // FLTK ends the process when it cannot reach the display; ask first.
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return false;
  XCloseDisplay(probe);

  LauncherWindow& w = launcherWindow;
  w.window = new LauncherFrame((Fl::w() - kWidth) / 2, (Fl::h() - kHeight) / 2, kWidth, kHeight,
                               "glOZMU System Launcher");
  w.window->border(0);  // a dialog frame: no caption bar, no system menu
  w.fullscreen = AddCheckBox("Fullscreen", 60);
  w.compression = AddCheckBox("Compression (Ugly+Fast)", 140);
  w.trilinear = AddCheckBox("TriLinear Filter (Pretty+Slow)", 160);
  w.resolution = AddCombo(33, {});
  w.texture = AddCombo(113, {"Default", "16Bit (Ugly+Fast)", "32Bit (Pretty+Slow)"});
  w.sound = AddCombo(213, {"Default", "No Sound", "Direct Sound", "Windows Wave Out"});
  w.gamma = AddCombo(273, {"Default", "Darker", "Brighter", "Super Bright"});
  w.trip = new Fl_Return_Button(10, 330, 75, 22, "Let's trip!");
  w.quit = new Fl_Button(120, 330, 75, 22, "Outta here!");
  for (Fl_Button* button : {w.trip, w.quit}) button->labelsize(kFontSize);
  w.trip->callback(OnTrip);
  w.quit->callback(OnQuit);
  w.window->end();
  w.window->callback(OnClose);

  modeTexts.clear();
  for (const DisplayMode& mode : modes) modeTexts.push_back(ModeText(mode));
  modeItems.assign(modeTexts.size() + 1, Fl_Menu_Item{});
  int preselected = -1;
  for (size_t i = 0; i < modeTexts.size(); ++i) {
    modeItems[i].text = modeTexts[i].c_str();
    modeItems[i].labelsize_ = kFontSize;
    if (preselected < 0 && modeTexts[i].rfind("800x600 / 32", 0) == 0) preselected = static_cast<int>(i);
  }
  w.resolution->menu(modeItems.data());
  if (preselected >= 0) {
    w.resolution->value(preselected);
  } else {
    w.resolution->value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  w.window->show();
  w.trip->take_focus();
  return true;
}

bool RunLauncherWindow(const std::vector<DisplayMode>& modes, LauncherChoices& choices) {
  if (!BuildLauncherWindow(modes)) {
    ShowMessageBox("Launcher: WinCreate failed.", "Warning", MessageIcon::kNone);
    return false;
  }
  while (launcherWindow.window->shown()) {
    Fl::wait(0.1);
    CheckTerminationRequest();
  }
  choices = launcherWindow.choices;
  const bool closed = launcherWindow.closed;
  DestroyLauncherWindow();
  Fl::check();
  return closed;
}

void DestroyLauncherWindow() {
  delete launcherWindow.window;  // owns the controls
  launcherWindow = LauncherWindow{};
}

}  // namespace glozmu
