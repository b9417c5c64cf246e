// Whole files in and out, for the tools and for the music files the player opens beside itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

// False (and empty bytes) when the file cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// Replaces the file; false when it could not be written completely.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace glozmu
