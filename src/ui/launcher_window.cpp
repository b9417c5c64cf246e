#include "ui/launcher_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "core/exit_actions.h"
#include "ui/message_box.h"

namespace glozmu {

LauncherWindow gLauncher;

namespace {

constexpr int kWidth = 210;
constexpr int kHeight = 385;
constexpr int kFontSize = 12;     // Tahoma at a 15-pixel cell
constexpr int kComboHeight = 21;  // the closed drop-down list; the open list is the combo's own
constexpr int kSmallestFontSize = 9;
constexpr int kEdgeRoom = 5;  // kept clear of text at the window's right edge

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

// "Let's trip!" answers Enter like FLTK's return button but draws no return-key glyph: the glyph
// would take a third of the button, and the label needs it.
class TripButton : public Fl_Return_Button {
 public:
  using Fl_Return_Button::Fl_Return_Button;

 protected:
  void draw() override { Fl_Button::draw(); }
};

// The window's positions are fixed, the font is whatever the desktop gives "Helvetica": a label
// that would not fit its room (pixels, at a given size) gets a smaller size instead of running over.
template <typename Room>
void FitLabel(Fl_Widget* widget, Room room) {
  int size = kFontSize;
  for (; size > kSmallestFontSize; --size) {
    fl_font(widget->labelfont(), size);
    if (fl_width(widget->label()) <= room(size)) break;
  }
  widget->labelsize(size);
}

// Escape means "no": it ends the program as "Outta here!" does (and later ends the show, so the key
// keeps one meaning). Every other close request ("Let's trip!", the window manager's close) stores
// the settings and starts the show.
void OnClose(Fl_Widget*, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) EndProgram(0);
  LauncherWindow& w = gLauncher;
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

void OnTrip(Fl_Widget*, void*) { gLauncher.window->do_callback(); }

void OnQuit(Fl_Widget*, void*) { EndProgram(0); }

Fl_Check_Button* AddCheckBox(const char* text, int y) {
  auto* box = new Fl_Check_Button(20, y, 175, 20, text);
  // The label starts after the tick box, which is as tall as the label's size.
  FitLabel(box, [box](int size) { return kWidth - kEdgeRoom - (box->x() + size + 7); });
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

}  // namespace

std::string ModeText(const DisplayMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " / " + std::to_string(mode.bits);
}

bool BuildLauncherWindow(const std::vector<DisplayMode>& modes) {
  DestroyLauncherWindow();
  // FLTK ends the process when it cannot reach the display: connect first and hand the connection
  // over. (A probe connection closed again could leave a server without clients resetting just as
  // FLTK connects.)
  if (fl_display == nullptr) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    fl_open_display(display);
  }

  LauncherWindow& w = gLauncher;
  w.window = new LauncherFrame((Fl::w() - kWidth) / 2, (Fl::h() - kHeight) / 2, kWidth, kHeight,
                               "glOZMU System Launcher");
  w.window->border(0);  // a dialog frame: no caption bar, no system menu
  w.fullscreen = AddCheckBox("Fullscreen", 60);
  w.compression = AddCheckBox("Compression (Ugly+Fast)", 140);
  w.trilinear = AddCheckBox("TriLinear Filter (Pretty+Slow)", 160);
  w.resolution = AddCombo(33, {});
  w.texture = AddCombo(113, {"Default", "16Bit (Ugly+Fast)", "32Bit (Pretty+Slow)"});
  w.sound = AddCombo(213, {"Default", "No Sound", "Sound server", "ALSA"});
  w.gamma = AddCombo(273, {"Default", "Darker", "Brighter", "Super Bright"});
  w.trip = new TripButton(10, 330, 75, 22, "Let's trip!");
  w.quit = new Fl_Button(120, 330, 75, 22, "Outta here!");
  // Inside the button's frame, with a pixel of air on each side; the pair keeps one size.
  for (Fl_Button* button : {w.trip, w.quit})
    FitLabel(button, [button](int) { return button->w() - Fl::box_dw(button->box()) - 2; });
  const int buttonSize = std::min(w.trip->labelsize(), w.quit->labelsize());
  for (Fl_Button* button : {w.trip, w.quit}) button->labelsize(buttonSize);
  w.trip->callback(OnTrip);
  w.quit->callback(OnQuit);
  w.window->end();
  w.window->callback(OnClose);

  std::vector<std::string>& modeTexts = w.modeTexts;
  for (const DisplayMode& mode : modes) modeTexts.push_back(ModeText(mode));
  w.modeItems.assign(modeTexts.size() + 1, Fl_Menu_Item{});
  std::vector<Fl_Menu_Item>& modeItems = w.modeItems;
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
  while (gLauncher.window->shown()) {
    Fl::wait(0.1);
    CheckTerminationRequest();
  }
  choices = gLauncher.choices;
  const bool closed = gLauncher.closed;
  DestroyLauncherWindow();
  Fl::check();
  return closed;
}

void DestroyLauncherWindow() {
  delete gLauncher.window;  // owns the controls
  gLauncher = LauncherWindow{};
}

}  // namespace glozmu
