// Where loose asset files live. The data names them the Windows way (`scr\script.sqp`, upper-cased
// names); on disk they are found relative to the production's data directory with each path
// component matched case-insensitively.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glozmu {

struct DataDirectoryState {
  std::filesystem::path directory = ".";  // the working directory unless --data names another
  // Tools that inspect an archive switch loose files off so that nothing on disk shadows a member.
  bool looseFilesEnabled = true;
};
extern DataDirectoryState gDataDirectory;
void ResetDataDirectory();

// An empty path stands for the working directory.
void SetDataDirectory(const std::filesystem::path& directory);
const std::filesystem::path& DataDirectory();

// The regular file the data name refers to, or nothing. `\` and `/` both separate components; an
// exact match of a component wins over a case-insensitive one; absolute names and `..` never resolve.
std::optional<std::filesystem::path> ResolveLooseFile(std::string_view name);

}  // namespace glozmu
