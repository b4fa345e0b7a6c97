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

// A write-back that failed is tried again at once this many times in a row; after that only a new change
// tries again (the page tells the player saving fails).
constexpr int kRetries = 3;

}  // namespace

StorageSync::StorageSync(std::string folder, bool persistent, Saves saves)
    : folder_(std::move(folder)),
      persistent_(persistent),
      saves_(std::move(saves)),
      last_listing_(listing()) {}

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
    if (now != last_listing_) {
        last_listing_ = std::move(now);
        changed_ = true;
    }
    start_when_free();
}

void StorageSync::flush() {
    if (!persistent_) return;
    if (saves_.wait) saves_.wait();
    last_listing_ = listing();
    changed_ = true;
    start_when_free();
}

void StorageSync::finished(bool ok) {
    running_ = false;
    if (ok) {
        failures_in_row_ = 0;
    } else if (++failures_in_row_ < kRetries) {
        changed_ = true;
    }
    start_when_free();
}

void StorageSync::start_when_free() {
    if (!changed_ || running_) return;
    if (saves_.writing && saves_.writing()) {
        // The next frame looks again.
        if (!waiting_) ++waits_;
        waiting_ = true;
        return;
    }
    waiting_ = false;
    changed_ = false;
    running_ = true;
    ++started_;
    // IDBFS copies the whole folder per call; it calls fogbound_storage_synced when done.
    EM_ASM({ Module.fogboundSyncToStorage(); });
}

}  // namespace web
