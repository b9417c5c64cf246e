/*
 * Walks a script line by line, keeps the current section in a SceneParser and sends each key line
 * to the handler of that section. Scenes collect at the back of gSceneTable, and OBJS and LIGHTS
 * lines change the last one. While sceneOpen is set, that last scene still has to go through
 * FinishScene, which happens at the next 3DS or LODTERRAIN header or at the end of the script.
 */
#include "scene/scene_sections.h"

#include <cstdio>

#include "core/numbers.h"
#include "core/short_string.h"
#include "core/warnings.h"
#include "mesh/scene_table.h"
#include "scene/scene_finish.h"
#include "scene/scene_keys.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace glozmu {
namespace {

using Values = std::vector<std::string>;

void DataLine(SceneParser& p, const std::string& line) {
  std::string key;
  Values values;
  SplitScriptLine(line, key, values);
  if (values.size() > size_t(kSceneLineValues)) {
    Warn("%s line %d: %s has %zu values; only the first %d are read", p.scriptName.c_str(), p.line,
         key.c_str(), values.size(), kSceneLineValues);
    values.resize(size_t(kSceneLineValues));
  }
  if (p.section == "3DS") {
    SceneKey(p, key, values);
  } else if (p.section == "OBJS" && !gSceneTable.scenes.empty()) {
    // CURRENTOBJ changes no object; it stores the pattern that later OBJS lines are matched
    // against.
    if (key == "CURRENTOBJ" && !values.empty()) {
      p.namePattern = values[0];
      return;
    }
    Scene& scene = gSceneTable.scenes.back();
    for (int32_t i = 0; i < scene.objectCount; ++i) {
      SceneObject& o = scene.objects[size_t(i)];
      // One line can set several objects: the key goes to each one whose upper-cased name matches
      // the pattern.
      if (NameContains(UpperCaseAscii(std::string_view(o.name)), p.namePattern)) ObjectKey(o, key, values, p);
    }
  } else if (p.section == "LODTERRAIN") {
    if (key == "PARAM" && values.size() >= size_t(kTerrainParamValues)) {
      AddLodTerrain(values, p.scriptName, p.line);
      p.sceneOpen = true;
    }
  } else if (p.section == "LIGHTS" && !gSceneTable.scenes.empty()) {
    LightKey(gSceneTable.scenes.back(), key, values, p);
  }
}

}  // namespace

void ReadSceneSections(MemoryFile& file, std::string_view scriptName) {
  SceneParser p;
  p.scriptName = std::string(scriptName);
  try {
    while (file.position < file.end) {
      // Line by line (rather than skipping empty lines in one call) so that warnings and errors
      // name the physical line.
      std::string line = ReadScriptLine(file);
      ++p.line;
      if (line.empty()) continue;
      if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
        line = line.substr(1, line.size() - 2);
        p.section = line;
        // OBJS and LIGHTS headers leave the scene open, because their lines still change it.
        if (p.sceneOpen && (line == "3DS" || line == "LODTERRAIN")) {
          FinishScene(gSceneTable.scenes.back());
          p.sceneOpen = false;
        }
        continue;
      }
      DataLine(p, line);
    }
  } catch (ConversionError& e) {
    AttachLocation(e, scriptName, p.line);
    throw;
  }
  if (p.sceneOpen) FinishScene(gSceneTable.scenes.back());
}

void LoadScenes(std::string_view scriptName) {
  MemoryFile file;
  if (!OpenMemoryFile(scriptName, file)) return;
  try {
    ReadSceneSections(file, scriptName);
  } catch (...) {
    // Closed here before the error goes on to the caller, and below after a normal read.
    CloseMemoryFile(file);
    throw;
  }
  CloseMemoryFile(file);
}

}  // namespace glozmu
