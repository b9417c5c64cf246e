/*
 * Reads and writes whole files as raw bytes, reporting failure by return value. Both readers share
 * one template, so text and byte vectors behave alike.
 */
#include "core/file_bytes.h"

#include <fstream>
#include <iterator>

namespace glozmu {

namespace {
template <typename Bytes>
bool ReadInto(const std::filesystem::path& path, Bytes& bytes) {
  bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Stream buffer iterators keep whitespace, which formatted reading would skip.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    bytes.clear();
    return false;
  }
  return true;
}
}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) { return ReadInto(path, bytes); }

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  return ReadInto(path, bytes);
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes, so a late write error still shows in the result.
  out.close();
  return bool(out);
}

}  // namespace glozmu
