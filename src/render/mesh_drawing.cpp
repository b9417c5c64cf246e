/*
 * Sends an object's mesh to OpenGL, either through vertex arrays or corner by corner. A pass
 * points the arrays with SetupMeshArrays, chooses coordinates with SetTexCoordArray and draws with
 * DrawMeshElements; later passes over the same object can repeat just the last two steps.
 * EnterUnit1 and LeaveUnit1 bracket work on the second texture unit and must be paired, because
 * the coordinate, binding and environment calls act on whichever unit is active.
 */
#include "render/mesh_drawing.h"

#include <GL/glext.h>

#include <algorithm>

#include "gl/display_state.h"

namespace glozmu {
namespace {

// Faces that can be drawn: the arrays must hold every vertex the loader counted.
GLsizei DrawableFaces(const SceneObject& object) {
  // An array shorter than the vertex count yields 0 faces, so nothing is drawn. Face indices are
  // not compared with the count and must lie below it.
  const size_t vertices = size_t(std::max(object.vertexCount, 0));
  if (object.vertices.size() < vertices || object.normals.size() < vertices ||
      object.texCoords.size() < vertices)
    return 0;
  return GLsizei(std::min(size_t(std::max(object.faceCount, 0)), object.faces.size()));
}

// When both flags are set the first set wins.
const TexCoord* ChosenCoords(const SceneObject& object, bool useSecondCoords, bool useFirstCoords) {
  const bool second = useSecondCoords && !useFirstCoords &&
                      object.texCoords2.size() >= size_t(std::max(object.vertexCount, 0));
  return second ? object.texCoords2.data() : object.texCoords.data();
}

}  // namespace

void SetupMeshArrays(const SceneObject& object) {
  const GlCaps& caps = gDisplay.caps;
  // Unlocking arrays that are not locked is an error for the driver.
  GLint locked = 0;
  // Without the extension the count stays 0, which also keeps the unlock entry point from being
  // called.
  if (caps.lockArraysSupported) glGetIntegerv(GL_ARRAY_ELEMENT_LOCK_COUNT_EXT, &locked);
  if (locked > 0) caps.unlockArrays();
  glVertexPointer(3, GL_FLOAT, 0, object.vertices.data());
  glNormalPointer(GL_FLOAT, 0, object.normals.data());
  // OpenGL rejects a lock of zero vertices, hence the count test.
  if (caps.lockArraysSupported && object.vertexCount > 0) caps.lockArrays(0, object.vertexCount);
}

void SetTexCoordArray(const SceneObject& object, bool useSecondCoords, bool useFirstCoords) {
  // Applies to the active client unit, so after EnterUnit1 it sets the coordinates of unit 1.
  glTexCoordPointer(2, GL_FLOAT, 0, ChosenCoords(object, useSecondCoords, useFirstCoords));
}

void DrawMeshElements(const SceneObject& object) {
  const GLsizei faces = DrawableFaces(object);
  // Faces are read as packed triples of 32-bit indices: 12 faces give 36.
  if (faces > 0) glDrawElements(GL_TRIANGLES, 3 * faces, GL_UNSIGNED_INT, object.faces.data());
}

void DrawMeshArrays(const SceneObject& object, bool useSecondCoords, bool useFirstCoords, bool enabled) {
  if (!useSecondCoords && !useFirstCoords && !enabled) return;
  SetupMeshArrays(object);
  SetTexCoordArray(object, useSecondCoords, useFirstCoords);
  DrawMeshElements(object);
}

void DrawMeshImmediate(const SceneObject& object, bool useSecondCoords, bool useFirstCoords, bool enabled) {
  if (!useSecondCoords && !useFirstCoords && !enabled) return;
  const GLsizei faces = DrawableFaces(object);
  const TexCoord* coords = ChosenCoords(object, useSecondCoords, useFirstCoords);
  glBegin(GL_TRIANGLES);
  for (GLsizei f = 0; f < faces; ++f) {
    const Face& face = object.faces[size_t(f)];
    for (int corner = 0; corner < 3; ++corner) {
      const size_t v = size_t(face[corner]);
      const Vec3& n = object.normals[v];
      const Vec3& p = object.vertices[v];
      // The vertex call must come last, as it emits the corner with the normal and coordinate
      // current at that moment.
      glNormal3f(n.x, n.y, n.z);
      glTexCoord2f(coords[v].u, coords[v].v);
      glVertex3f(p.x, p.y, p.z);
    }
  }
  glEnd();
}

void SetupEnvTexGen(const SceneObject& object) {
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  if (object.envMapLinear == 1) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    // A linear coordinate is the dot product of plane and position: plane (0.5, 0, 0, 0.5) at x =
    // 1 gives s = 1.
    glTexGenfv(GL_S, GL_OBJECT_PLANE, object.envMapPlaneS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, object.envMapPlaneT);
  } else if (object.envMapLinear == 0) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  }
}

// Calls the multitexture entry points directly, so the caller must have checked that the driver
// supports them.
void EnterUnit1() {
  const GlCaps& caps = gDisplay.caps;
  caps.clientActiveTexture(GL_TEXTURE1_ARB);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  caps.activeTexture(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
}

// Everything is switched off while unit 1 is still active; after the switch the same calls would
// hit unit 0.
void LeaveUnit1() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_2D);
  gDisplay.caps.activeTexture(GL_TEXTURE0_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gDisplay.caps.clientActiveTexture(GL_TEXTURE0_ARB);
}

void BindTextureWithMode(GLenum target, int32_t texture, int32_t mode) {
  glBindTexture(target, GLuint(texture));
  if (mode != 0) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

}  // namespace glozmu
