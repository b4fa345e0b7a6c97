/*
 * Serves JSON text from the content folder by name, the build's version string, and a device id
 * kept in the data folder. Text lookups check the name before touching the disk and return nullopt
 * with a warning on failure. The device id is read back if a well-formed one is stored; otherwise
 * a new one is generated and saved.
 */
#include "engine/assets.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/files.h"
#include "engine/log.h"
#include "fogbound_version.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Names are relative paths without "..", so an asset name can never reach outside the content folder.
bool safe_name(const std::string& name) {
    // Joining a path with an absolute one discards the base folder, hence the leading slash test.
    // The loop compares whole components, so a..b passes while a/../b is refused.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> read_file(const fs::path& p) {
    // The eng:: qualifier matters: an unqualified call would find this overload, convert the
    // string back to a path and recurse forever.
    return eng::read_file(p.string());
}

bool valid_device_id(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Assets::Assets(std::string content_dir, std::string data_dir)
    : content_dir_(std::move(content_dir)), data_dir_(std::move(data_dir)) {}

std::optional<std::string> Assets::text(const std::string& name) const {
    if (!safe_name(name)) {
        log::warn("asset name '{}' is not a plain relative name", name);
        return std::nullopt;
    }
    auto t = read_file(fs::path(content_dir_) / (name + ".json"));
    if (!t) log::warn("no text asset '{}' in {}", name, content_dir_);
    return t;
}

std::string Assets::version_text() const {
    return FOGBOUND_VERSION;
}

std::string Assets::device_id() const {
    const fs::path file = fs::path(data_dir_) / "device_id";
    if (auto kept = read_file(file)) {
        std::string id = *kept;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        // Content of the wrong length or with uppercase digits falls through and is replaced by a
        // new id.
        if (valid_device_id(id)) return id;
    }
    std::random_device rd;
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    std::error_code ec;
    fs::create_directories(data_dir_, ec);
    // Written aside and renamed, so a crash never leaves half an id that would change on the next start.
    const fs::path tmp = fs::path(data_dir_) / "device_id.tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        if (!out) {
            log::warn("cannot keep the device id in {}", data_dir_);
            return id;
        }
    }
    // The inner scope has closed the stream by now, so its buffer is written out before the
    // rename. If the rename fails, the caller still gets this id.
    fs::rename(tmp, file, ec);
    if (ec) log::warn("cannot keep the device id in {}: {}", data_dir_, ec.message());
    return id;
}

}  // namespace eng
