#include "app/show_data.h"

#include <GL/gl.h>

#include <string>

#include "app/loading.h"
#include "gl/display_state.h"
#include "image/texture.h"
#include "storage/archive.h"
#include "storage/data_directory.h"

namespace glozmu {

std::filesystem::path ProductionFilePath(std::string_view name) {
  return ResolveLooseFile(name).value_or(DataDirectory() / std::filesystem::path(name));
}

void OpenShowData() {
  OpenArchive(ProductionFilePath("velkarin.dat").string());
  // Loading pictures are named by their number; the progress row uses picture 0 only.
  gLoading.pictureTexture = CreateTextureFromHwl("loader\\" + std::to_string(0) + ".hwl", GL_RGBA,
                                                 gDisplay.caps.plainFilter, GL_REPEAT, 255, false, false);
}

}  // namespace glozmu
