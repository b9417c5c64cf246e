#include "ui/launcher_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

// After gtest: it brings Xlib, whose None macro would break gtest's own None.
#include <FL/fl_draw.H>

#include "support/requirements.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace glozmu {
namespace {

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { GLOZMU_REQUIRE_DISPLAY(); }
  void TearDown() override {
    DestroyLauncherWindow();
    Fl::visible_focus(1);
  }
};

std::vector<std::string> Items(Fl_Choice* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->size() - 1; ++i) items.push_back(combo->menu()[i].label());
  return items;
}

const std::vector<DisplayMode> kModes = {
    {1024, 768, 32}, {800, 600, 16}, {800, 600, 32}, {800, 600, 32}, {640, 480, 32}};

TEST_F(LauncherWindowTest, ControlsSitWhereTheyBelongWithTheirTextsAndDefaults) {
  ASSERT_TRUE(BuildLauncherWindow(kModes));
  const LauncherWindow& w = gLauncher;
  EXPECT_STREQ(w.window->label(), "glOZMU System Launcher");
  EXPECT_EQ(w.window->w(), 210);
  EXPECT_EQ(w.window->h(), 385);
  EXPECT_EQ(w.window->x(), (Fl::w() - 210) / 2);
  EXPECT_EQ(w.window->y(), (Fl::h() - 385) / 2);
  const struct {
    Fl_Widget* widget;
    const char* text;
    int x, y, width, height;
  } controls[] = {
      {w.fullscreen, "Fullscreen", 20, 60, 175, 20},
      {w.compression, "Compression (Ugly+Fast)", 20, 140, 175, 20},
      {w.trilinear, "TriLinear Filter (Pretty+Slow)", 20, 160, 175, 20},
      {w.resolution, nullptr, 20, 33, 135, 21},
      {w.texture, nullptr, 20, 113, 135, 21},
      {w.sound, nullptr, 20, 213, 135, 21},
      {w.gamma, nullptr, 20, 273, 135, 21},
      {w.trip, "Let's trip!", 10, 330, 75, 22},
      {w.quit, "Outta here!", 120, 330, 75, 22},
  };
  for (const auto& c : controls) {
    ASSERT_NE(c.widget, nullptr);
    EXPECT_EQ(c.widget->parent(), w.window);
    if (c.text) {
      EXPECT_STREQ(c.widget->label(), c.text);
    }
    EXPECT_EQ(c.widget->x(), c.x) << (c.text ? c.text : "combo");
    EXPECT_EQ(c.widget->y(), c.y) << (c.text ? c.text : "combo");
    EXPECT_EQ(c.widget->w(), c.width);
    EXPECT_EQ(c.widget->h(), c.height);
  }
  for (Fl_Check_Button* box : {w.fullscreen, w.compression, w.trilinear}) EXPECT_EQ(box->value(), 1);
  EXPECT_EQ(Items(w.resolution), (std::vector<std::string>{"1024x768 / 32", "800x600 / 16", "800x600 / 32",
                                                           "800x600 / 32", "640x480 / 32"}));
  EXPECT_EQ(w.resolution->value(), 2);
  EXPECT_EQ(Items(w.texture),
            (std::vector<std::string>{"Default", "16Bit (Ugly+Fast)", "32Bit (Pretty+Slow)"}));
  EXPECT_EQ(Items(w.sound), (std::vector<std::string>{"Default", "No Sound", "Sound server", "ALSA"}));
  EXPECT_EQ(Items(w.gamma), (std::vector<std::string>{"Default", "Darker", "Brighter", "Super Bright"}));
  for (Fl_Choice* combo : {w.texture, w.sound, w.gamma}) EXPECT_EQ(combo->value(), 0);
}

TEST_F(LauncherWindowTest, WithoutThePreferredModeNothingIsSelected) {
  ASSERT_TRUE(BuildLauncherWindow({{1024, 768, 32}, {800, 600, 16}}));
  EXPECT_EQ(gLauncher.resolution->value(), -1);
}

// The window as it is on the screen, RGB.
std::vector<uint8_t> WindowPixels() {
  Fl_Window* window = gLauncher.window;
  window->redraw();
  for (int i = 0; i < 5; ++i) Fl::wait(0.02);
  Fl::flush();
  window->make_current();
  uchar* rgb = fl_read_image(nullptr, 0, 0, window->w(), window->h());
  std::vector<uint8_t> pixels(rgb, rgb + size_t(window->w()) * window->h() * 3);
  delete[] rgb;
  return pixels;
}

// Each label is drawn whole where nothing else is drawn: the pixels that change when it is taken
// away lie inside its room (the window less a margin at the right edge, a button's frame) and
// neither cover nor touch anything drawn without it (a button's glyph, its frame, the next control).
TEST_F(LauncherWindowTest, EveryLabelFitsItsRoom) {
  ASSERT_TRUE(BuildLauncherWindow(kModes));
  LauncherWindow& w = gLauncher;
  // FLTK's dotted focus frame runs a pixel under the descenders of any 12-pixel label in a 22-pixel
  // button; it is the toolkit's, not something a label is fitted around.
  Fl::visible_focus(0);
  const int width = w.window->w(), height = w.window->h();
  const struct {
    Fl_Widget* widget;
    int left, right;  // the room's columns
  } labels[] = {{w.fullscreen, 20, width - 4},
                {w.compression, 20, width - 4},
                {w.trilinear, 20, width - 4},
                {w.trip, w.trip->x() + 2, w.trip->x() + w.trip->w() - 3},
                {w.quit, w.quit->x() + 2, w.quit->x() + w.quit->w() - 3}};
  for (const auto& c : labels) {
    const char* text = c.widget->label();  // the window's own literal, put back afterwards
    SCOPED_TRACE(text);
    const std::vector<uint8_t> with = WindowPixels();
    c.widget->label("");
    const std::vector<uint8_t> without = WindowPixels();
    c.widget->label(text);
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) {
      return std::vector<uint8_t>(p.begin() + (size_t(y) * width + x) * 3,
                                  p.begin() + (size_t(y) * width + x) * 3 + 3);
    };
    // Without the label, the label's own row band is plain face or background around it.
    const int top = c.widget->y() + 2, bottom = c.widget->y() + c.widget->h() - 3;
    int first = width, last = -1, collisions = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (at(with, x, y) == at(without, x, y)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
        EXPECT_GE(y, top);
        EXPECT_LE(y, bottom);
        // The 3x3 around a label pixel was one colour before the label came.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (at(without, std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1)) !=
                at(without, x, y))
              ++collisions;
      }
    ASSERT_LE(first, last) << "nothing drawn";
    EXPECT_GE(first, c.left);
    EXPECT_LE(last, c.right);
    EXPECT_EQ(collisions, 0);
  }
}

// Drives the window from inside its own loop, as a user would.
void ChooseAndTrip(void*) {
  LauncherWindow& w = gLauncher;
  w.fullscreen->value(0);
  w.trilinear->value(0);
  w.resolution->value(4);
  w.texture->value(2);
  w.sound->value(1);
  w.gamma->value(3);
  w.trip->do_callback();
}

void CloseFromOutside(void*) { gLauncher.window->do_callback(); }

TEST_F(LauncherWindowTest, ClosingStoresTheChoices) {
  LauncherChoices choices;
  Fl::add_timeout(0.1, ChooseAndTrip);
  ASSERT_TRUE(RunLauncherWindow(kModes, choices));
  EXPECT_FALSE(choices.fullscreen);
  EXPECT_EQ(choices.textureCompression, 1);
  EXPECT_EQ(choices.trilinearFilter, 0);
  EXPECT_EQ(choices.textureDepth, 2);
  EXPECT_EQ(choices.soundDriver, 1);
  EXPECT_EQ(choices.gammaChoice, 3);
  EXPECT_EQ(choices.modeIndex, 4);
  EXPECT_EQ(gLauncher.window, nullptr);

  // A close request from the window manager takes the same path with the defaults.
  Fl::add_timeout(0.1, CloseFromOutside);
  ASSERT_TRUE(RunLauncherWindow(kModes, choices));
  EXPECT_TRUE(choices.fullscreen);
  EXPECT_EQ(choices.textureCompression, 1);
  EXPECT_EQ(choices.trilinearFilter, 1);
  EXPECT_EQ(choices.modeIndex, 2);
  EXPECT_EQ(choices.soundDriver, 0);
}

void Quit(void*) { gLauncher.quit->do_callback(); }

TEST_F(LauncherWindowTest, OuttaHereEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LauncherChoices choices;
        Fl::add_timeout(0.1, Quit);
        RunLauncherWindow(kModes, choices);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace glozmu
