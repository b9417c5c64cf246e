#include "app/program.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/display.h"
#include "app/display_gamma.h"
#include "app/frame_loop.h"
#include "app/install_layout.h"
#include "app/launcher_choices.h"
#include "app/live_link.h"
#include "app/loading.h"
#include "app/settings.h"
#include "app/show_data.h"
#include "app/show_music.h"
#include "core/exit_actions.h"
#include "desktop/desktop_guardian.h"
#include "gl/display_state.h"
#include "gl/letterbox_clear.h"
#include "image/material.h"
#include "layers2d/move_list.h"
#include "layers2d/sprite.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "render/engine_globals.h"
#include "storage/data_directory.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

constexpr float kGammaValues[4] = {0.0f, 0.3f, 0.666f, 0.8f};

// Without the launcher: its preselected choices, in a window unless a full-screen mode is given.
void ApplyCommandLineDisplay(const CommandLine& line) {
  Settings& settings = gSettings;
  settings.textureCompression = 1;
  settings.trilinearFilter = 1;
  const DisplayRequest& mode = line.fullscreen.given ? line.fullscreen : line.window;
  settings.fullscreen = line.fullscreen.given;
  settings.modeWidth = mode.given ? mode.width : 800;
  settings.modeHeight = mode.given ? mode.height : 600;
  settings.modeBits = mode.given ? mode.bits : 32;
}

// The debug question when the live link starts (a small looping window), else the launcher or the
// command line's display. A capture is drawn off its own clock, never the editor's: it starts no
// link.
void OpenShowDisplay(const CommandLine& line) {
  Settings& settings = gSettings;
  if (!gProgram.options.capture && StartLiveLink() &&
      ShowMessageBox("ZEP_DEBUG_MODE=TRUE", "ZEP", MessageIcon::kQuestion, MessageButtons::kYesNo)) {
    gProgram.debugMode = true;
    settings.textureCompression = 1;
    OpenDisplay(320, 240, 32, false, kDisplayFlagsStencil);
    return;
  }
  gProgram.debugMode = false;
  if (line.noLauncher) {
    ApplyCommandLineDisplay(line);
    OpenDisplay(settings.modeWidth, settings.modeHeight, settings.modeBits, settings.fullscreen,
                kDisplayFlagsStencil);
  } else if (!RunLauncher(kDisplayFlagsStencil)) {
    EndProgram(0);
  }
}

}  // namespace

ProgramState gProgram;

void ResetProgram() { gProgram = ProgramState{}; }

void ReadProgramEnvironment() {
  ProgramEnvironment& environment = gProgram.environment;
  environment = ProgramEnvironment{};
  environment.messages = MessageModeFor(std::getenv("GLOZMU_MESSAGES"), std::getenv("DISPLAY") != nullptr);
  if (const char* hidden = std::getenv("GLOZMU_HIDE_EXTENSIONS")) environment.hiddenExtensions = hidden;
  gMessageBoxes.mode = environment.messages;
}

void ApplyModuleDefaults() {
  // Every module resets only its own state; this is the one list of them, in start-up order. The
  // memory-file buffer starts empty with its module.
  ResetLiveLink();
  gProgram.debugMode = false;
  ResetEngineGlobals();
  ResetSceneTable();
  ResetTerrainTable();
  ResetMaterials();
  ResetSprites();
  ResetMoveLists();
  gProgram.letterbox = false;
  ResetSettings();
  ResetFrameLoop();
  ResetLetterboxBars();
  ResetLoading();
  ResetShowMusic();
}

std::string CheckProductionPresent() {
  if (ResolveLooseFile("velkarin.dat") || ResolveLooseFile("scr\\script.sqp")) return {};
  const std::string missing = "no production in " +
                              std::filesystem::absolute(DataDirectory()).lexically_normal().string() +
                              ": neither velkarin.dat nor scr/script.sqp is there; ";
  // Never plays the sample in its place: a show chosen by mistake should say so, not start another.
  if (const std::filesystem::path sample = SampleProductionDirectory(); !sample.empty())
    return missing + "the sample production is in " + sample.string() + ": play it with glozmu --data " +
           sample.string() + ", or point --data at your own";
  return missing + "build the sample with scripts/build or point --data at a production";
}

void ProgramMain(const CommandLine& line) {
  InstallExitSignalHandlers();
  // Forked before any thread exists. Dismissed by the last exit action, once the others have given
  // the desktop back; after any other end it gives the desktop back itself.
  if (StartDesktopGuardian()) RegisterExitAction(DismissDesktopGuardian);
  ApplyModuleDefaults();
  gFrameLoop.stats.startSeconds = MonotonicSeconds();
  OpenShowDisplay(line);
  if (line.soundDriver >= 0) gSettings.soundDriver = line.soundDriver;
  if (line.gammaChoice >= 0) gSettings.gammaChoice = line.gammaChoice;
  if (gSettings.gammaChoice >= 1 && gSettings.gammaChoice <= 3) SetGamma(kGammaValues[gSettings.gammaChoice]);
  gProgram.letterbox = true;
  StartSound();
  if (gProgram.options.stats) RegisterExitAction(PrintFrameStats);
  ApplyRenderState();
  ApplyGlDefaults();
  OpenShowData();
  glutKeyboardFunc(KeyboardHandler);
  glutDisplayFunc(DisplayFrame);
  glutMainLoop();
  EndProgram(0);
}

void ApplyRenderState() {
  glutSetCursor(GLUT_CURSOR_NONE);
  if (gDisplay.caps.hardwareAccelerated) glShadeModel(GL_SMOOTH);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  if (gDisplay.caps.compressionEnabled) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
  if (gDisplay.caps.separateSpecularSupported)
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL_EXT, GL_SEPARATE_SPECULAR_COLOR_EXT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DITHER);
  glutReshapeFunc(Reshape);
  glutIdleFunc(Idle);
}

void ApplyGlDefaults() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_NORMALIZE);
  glHint(GL_FOG_HINT, GL_FASTEST);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearStencil(0);
  glDisable(GL_STENCIL_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace glozmu
