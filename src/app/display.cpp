#include "app/display.h"

#include <GL/freeglut.h>

#include "app/gl_capabilities.h"
#include "app/program.h"
#include "core/exit_actions.h"
#include "desktop/display_modes.h"
#include "desktop/screen_saver.h"
#include "gl/display_state.h"
#include "gl/window_size.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

void LeaveGameMode() { glutLeaveGameMode(); }

void ShowDisplayFailure(const char* firstLine, const std::string& mode) {
  ShowMessageBox(std::string(firstLine) + "\rPlease choose another mode in the Settings Screen.", mode,
                 MessageIcon::kWarning);
  EndProgram(0);
}

}  // namespace

std::string GameModeString(int width, int height, int bits) {
  return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(bits);
}

void OpenDisplay(int width, int height, int bits, bool fullscreen, unsigned displayFlags) {
  glutInit(&gProgram.arguments.argc, gProgram.arguments.argv);
  // Closing the window must end through EndProgram, not freeglut's own exit().
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(displayFlags | GLUT_DOUBLE | GLUT_DEPTH);
  if (fullscreen) {
    const std::string mode = GameModeString(width, height, bits);
    // X lists 32 bits per pixel for depth 24, but freeglut matches the depth against the visuals.
    glutGameModeString(GameModeString(width, height, bits == 32 ? 24 : bits).c_str());
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE))
      ShowDisplayFailure("This fullscreen mode is not supported by your video card.", mode);
    SaveDisplayMode();  // for the desktop guardian, should the player die in game mode
    glutEnterGameMode();
    if (!glutGameModeGet(GLUT_GAME_MODE_ACTIVE))
      ShowDisplayFailure("This fullscreen mode couldn't be initialized.", mode);
    RegisterExitAction(LeaveGameMode);
    gDisplay.windowed = false;
  } else {
    glutInitWindowSize(width, height);
    glutCreateWindow("glOZMU");
    gDisplay.windowed = true;
  }
  SetWindowSize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
  CheckGlCapabilities(gProgram.environment.hiddenExtensions);
  SuspendScreenSaver();
  RegisterExitAction(RestoreScreenSaver);
}

}  // namespace glozmu
