/*
 * Turns an asset name from the data into a path on disk. The name is split and checked first, then
 * followed one component at a time from the data directory, each step looking inside the entry the
 * previous one found. The directory and the switch for loose files are global state, read anew by
 * each lookup.
 */
#include "storage/data_directory.h"

#include <system_error>
#include <vector>

#include "core/short_string.h"

namespace glozmu {

namespace {

// Parts may be used only when valid comes back true. Empty and "." components are dropped, so
// `scr\.\\a.sqp` gives scr and a.sqp.
std::vector<std::string> SplitComponents(std::string_view name, bool& valid) {
  std::vector<std::string> parts;
  valid = !name.empty() && name.front() != '\\' && name.front() != '/' &&
          !(name.size() >= 2 && name[1] == ':');  // drive letters are absolute too
  std::string current;
  // Runs one step past the end so that the last component is closed like the others.
  for (size_t i = 0; i <= name.size() && valid; ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      if (current == "..") valid = false;
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else if (name[i] == '\0') {
      valid = false;
    } else {
      current += name[i];
    }
  }
  // Names such as "." pass the checks but leave nothing to look up.
  if (parts.empty()) valid = false;
  return parts;
}

// The entry of directory called component: exact name first, else the first case-insensitive
// match in listing order.
std::optional<std::filesystem::path> FindComponent(const std::filesystem::path& directory,
                                                   const std::string& component) {
  std::error_code error;
  std::filesystem::path exact = directory / component;
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
  const std::string wanted = UpperCaseAscii(std::string_view(component));
  // Opening the listing also resets the error left by the failed exact lookup. For script.sqp,
  // with Script.sqp and SCRIPT.sqp present, the latter wins, as 'C' sorts before 'c'.
  std::filesystem::directory_iterator it(directory, error), end;
  std::optional<std::filesystem::path> best;
  for (; !error && it != end; it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (UpperCaseAscii(std::string_view(candidate)) != wanted) continue;
    // Listing order is arbitrary; take the smallest name so the choice does not vary between runs.
    if (!best || candidate < best->filename().string()) best = it->path();
  }
  return best;
}

}  // namespace

DataDirectoryState gDataDirectory;

void ResetDataDirectory() { gDataDirectory = DataDirectoryState{}; }

void SetDataDirectory(const std::filesystem::path& directory) {
  gDataDirectory.directory = directory.empty() ? std::filesystem::path(".") : directory;
}

const std::filesystem::path& DataDirectory() { return gDataDirectory.directory; }

std::optional<std::filesystem::path> ResolveLooseFile(std::string_view name) {
  if (!gDataDirectory.looseFilesEnabled) return std::nullopt;
  bool valid = false;
  std::vector<std::string> parts = SplitComponents(name, valid);
  if (!valid) return std::nullopt;
  std::filesystem::path current = DataDirectory();
  // There is no going back: if two directories differ only in case, just the chosen one is
  // searched.
  for (const std::string& part : parts) {
    std::optional<std::filesystem::path> next = FindComponent(current, part);
    if (!next) return std::nullopt;
    current = *next;
  }
  std::error_code error;
  // Follows symbolic links, so a link to a regular file counts, while a directory or a dangling
  // link does not.
  if (!std::filesystem::is_regular_file(current, error)) return std::nullopt;
  return current;
}

}  // namespace glozmu
