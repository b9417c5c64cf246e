// Writing production archives: a plain ZIP (readable by any unzip) whose comment carries the "OMZ"
// index of restart points into the large deflated members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glozmu {

struct PackMember {
  std::string name;  // as stored: relative path with `/`
  std::vector<uint8_t> data;
};

struct PackOptions {
  bool store = false;       // never deflate
  int64_t seekSpacing = 0;  // uncompressed bytes between restart points; 0 chooses from the budget
};

struct PackedMember {
  std::string name;
  bool deflated = false;
  uint32_t size = 0, compressedSize = 0;
  int seekPoints = 0;
};

// Builds the archive bytes; throws std::runtime_error when the members cannot fit a ZIP the engine
// reads (over 2 GiB, names over 255 bytes).
std::vector<uint8_t> PackArchive(const std::vector<PackMember>& members, const PackOptions& options,
                                 std::vector<PackedMember>* report = nullptr);

// Every regular file below directory, in name order, named relative to it.
std::vector<PackMember> CollectMembers(const std::filesystem::path& directory);

// The restart spacing: starting at minimum and doubling until the index of the given member sizes
// fits the comment budget.
int64_t ChooseSeekSpacing(const std::vector<PackMember>& members, int64_t minimum);

}  // namespace glozmu
