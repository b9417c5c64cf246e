// A video file as any player reads it: ffprobe's values for one of its streams.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace glozmu::testing {

// codec_name, duration, nb_read_frames and start_time of one stream ("v:0", "a:0"); empty when
// ffprobe cannot read the file.
std::map<std::string, std::string> ProbeStream(const std::filesystem::path& video, const char* stream);

}  // namespace glozmu::testing
