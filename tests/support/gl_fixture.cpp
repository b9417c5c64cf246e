/*
 * Sets up the shared OpenGL window for drawing tests and moves pixels and textures between GL and
 * byte vectors. GlTest::SetUp creates the context on first use and then resets the state that an
 * earlier test may have changed, since all tests draw in the same context. The read and texture
 * helpers need that context to be current.
 */
#include "support/gl_fixture.h"
#include "support/requirements.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "gl/window_size.h"

namespace glozmu::testing {
namespace {

// Keeps every library loaded so far (the GL driver among them) mapped until the process ends: the
// driver's own allocations are still there at the leak check, and a driver unloaded by then would
// leave them with no module name for the suppressions to match.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name and is passed over. RTLD_NOLOAD loads
        // nothing new; it only lets RTLD_NODELETE be added to a library already mapped.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace

bool EnsureGlContext() {
  static int window = -1;
  static bool tried = false;
  // One attempt for the whole process: later calls repeat the first answer.
  if (tried) return window > 0;
  tried = true;
  // Checked first because glutInit ends the process when it cannot open a display.
  if (std::getenv("DISPLAY") == nullptr) return false;
  int argc = 1;
  char name[] = "glozmu-tests";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(kGlWidth, kGlHeight);
  window = glutCreateWindow("glozmu tests");
  glutHideWindow();
  // Has to follow the window's creation, which is what brings the GL driver in.
  PinLoadedLibraries();
  return window > 0;
}

void GlTest::SetUp() {
  GLOZMU_REQUIRE(EnsureGlContext(), "an X display to draw on (scripts/test starts Xvfb)");
  SetWindowSize(kGlWidth, kGlHeight);
  glViewport(0, 0, kGlWidth, kGlHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (GLenum cap :
       {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG})
    glDisable(cap);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

GLuint MakeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> texels = rgba;
  // Pads missing texels with zeros, alpha included, so glTexImage2D never reads past the vector.
  texels.resize(static_cast<size_t>(width) * height * 4, 0);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter wants mipmaps; with level 0 alone the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texture;
}

// The size must be the texture's own, because glGetTexImage writes the whole level whatever the
// vector holds. The texture stays bound afterwards.
std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height) {
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

}  // namespace glozmu::testing
