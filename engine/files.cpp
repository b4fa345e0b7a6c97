/*
 * Reads whole files through one process-wide replaceable reader, or a binary stream when none is
 * installed.
 */
#include "engine/files.h"

#include <fstream>
#include <sstream>

namespace eng {

namespace {

std::optional<std::string> read_plain(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file is no error: only s gets a fail bit, and the result is an empty string.
    if (in.bad()) return std::nullopt;
    return s.str();
}

FileReader& reader() {
    static FileReader r;
    return r;
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
    const FileReader& r = reader();
    return r ? r(path) : read_plain(path);
}

void set_file_reader(FileReader r) {
    reader() = std::move(r);
}

}  // namespace eng
