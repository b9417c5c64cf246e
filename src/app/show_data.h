// Where the production's files are: the archive, the music beside it, and the loading picture
// read from the archive.
#pragma once

#include <filesystem>
#include <string_view>

namespace glozmu {

// A plain file of the production (the archive, the music): the loose file the name resolves to in
// the data directory, or the name there as given when none exists.
std::filesystem::path ProductionFilePath(std::string_view name);

// Opens the archive and makes the loading picture.
void OpenShowData();

}  // namespace glozmu
