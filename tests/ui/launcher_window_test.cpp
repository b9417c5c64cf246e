#include "ui/launcher_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "support/requirements.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace glozmu {
namespace {

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { GLOZMU_REQUIRE_DISPLAY(); }
  void TearDown() override { DestroyLauncherWindow(); }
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
