#pragma once
#include <functional>
#include <optional>
#include <string>

namespace eng {

// Reads a whole file; none when it cannot be read. Every asset read goes through here, so a platform whose
// files are not plain files (a phone package's assets) installs its own reader once at start.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

std::optional<std::string> read_file(const std::string& path);
// Replaces the reader; an empty one restores plain file reads.
void set_file_reader(FileReader reader);

}  // namespace eng
