// Drawing an object's triangle mesh: indexed vertex arrays (locked when the driver compiles them,
// so that the passes of one object reuse the transformed vertices), immediate mode for the rare
// silhouette, and the texture-coordinate generation of environment maps.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// Unlocks, points the vertex and normal arrays at the object's and locks them again.
void SetupMeshArrays(const SceneObject& object);
// The texture coordinates of the passes: texCoords2 when asked for the second set alone (and the
// object has it for every vertex), texCoords otherwise.
void SetTexCoordArray(const SceneObject& object, bool useSecondCoords, bool useFirstCoords);
// One glDrawElements over every face with the arrays as they are.
void DrawMeshElements(const SceneObject& object);

// Nothing when all three flags are false; otherwise arrays, coordinates and one draw.
void DrawMeshArrays(const SceneObject& object, bool useSecondCoords, bool useFirstCoords, bool enabled);
// The same in immediate mode: normal, texture coordinate and position per corner.
void DrawMeshImmediate(const SceneObject& object, bool useSecondCoords, bool useFirstCoords, bool enabled);

// S and T generation on: object-linear planes for envMapLinear 1, sphere map for 0; any other
// value keeps the modes.
void SetupEnvTexGen(const SceneObject& object);

// Texture unit 1 with its coordinate array and 2D texturing, left active (server and client) for
// the next pass; and back: unit 1's generation, texturing and coordinate array off, unit 0 active.
void EnterUnit1();
void LeaveUnit1();

// Binds a 2D (or 1D) texture and sets its environment mode; mode 0 (never chosen) keeps the mode.
void BindTextureWithMode(GLenum target, int32_t texture, int32_t mode);

}  // namespace glozmu
