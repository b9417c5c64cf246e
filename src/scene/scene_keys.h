// The keys of the scene sections' lines: 3DS (scene-wide settings, particle systems, morphing),
// OBJS (settings of the objects whose names hold the current pattern) and LIGHTS (of the lights).
// Each key is one row of a table: the first row with the line's key and a value count in its
// range applies; a key without such a row is ignored. Bad numbers raise ConversionError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

// Where the reader stands in the script, as the keys see it.
struct SceneParser {
  std::string scriptName;
  int line = 0;
  std::string section;
  bool sceneOpen = false;  // a scene waits to be finished
  std::string namePattern;
  int32_t pulseCounter = 0;
};

// A 3DS line: SCENENAME opens a new scene (loading its 3DS file); the other keys set the newest
// scene and are ignored before the first.
void SceneKey(SceneParser& p, const std::string& key, const std::vector<std::string>& v);
// An OBJS line for one object.
void ObjectKey(SceneObject& o, const std::string& key, const std::vector<std::string>& v, SceneParser& p);
// A LIGHTS line: CURRENTLIGHT sets the pattern; the other keys set every light whose name holds it.
void LightKey(Scene& scene, const std::string& key, const std::vector<std::string>& v, SceneParser& p);

// The first material with that name, else the last material of the table (-1 when it is empty).
int32_t MaterialOrLast(const std::string& name);
// MODULATE and REPLACE set the mode; other words keep it.
void SetTextureEnvMode(int32_t& mode, const std::string& word);

}  // namespace glozmu
