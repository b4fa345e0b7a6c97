#include "web/storage_sync.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace web {

namespace {

// The debug log grows with every line; it goes back with the next save, not on its own.
bool is_log(const std::filesystem::path& p) {
    return p.filename() == "fogbound.log";
}

}  // namespace

StorageSync::StorageSync(std::string folder, bool persistent)
    : folder_(std::move(folder)), persistent_(persistent), last_listing_(listing()) {}

std::string StorageSync::listing() const {
    std::vector<std::string> rows;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (is_log(it->path())) continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) continue;
        rows.push_back(it->path().string() + ' ' + std::to_string(st.st_size) + ' ' +
                       std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const auto& r : rows) all += r + '\n';
    return all;
}

void StorageSync::after_frame() {
    if (!persistent_) return;
    std::string now = listing();
    if (now == last_listing_) return;
    last_listing_ = std::move(now);
    start();
}

void StorageSync::flush() {
    if (!persistent_) return;
    last_listing_ = listing();
    start();
}

void StorageSync::start() {
    ++started_;
    // IDBFS copies the whole folder per call; the page queues a call made while one runs, so the last
    // change always goes back after the write-back that missed it.
    EM_ASM({ Module.fogboundSyncToStorage(); });
}

}  // namespace web
