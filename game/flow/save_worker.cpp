#include "game/flow/save_worker.h"

#include <utility>

#include "engine/log.h"

namespace fog {

SaveWorker::SaveWorker(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

SaveWorker::~SaveWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaveWorker::submit(SaveDelta& delta) {
    {
        std::lock_guard lock(mutex_);
        if (has_waiting_) {
            waiting_.append(delta);
        } else {
            std::swap(delta, waiting_);
            has_waiting_ = true;
        }
    }
    wake_.notify_one();
}

void SaveWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !has_waiting_ && !busy_; });
}

bool SaveWorker::pending() const {
    std::lock_guard lock(mutex_);
    return has_waiting_ || busy_;
}

void SaveWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        // A stop still writes what is waiting: quitting must not lose the last board.
        wake_.wait(lock, [this] { return has_waiting_ || stop_; });
        if (!has_waiting_) return;
        std::swap(waiting_, writing_);
        has_waiting_ = false;
        busy_ = true;
        lock.unlock();

        mirror_.apply(writing_);
        writing_.clear();
        mirror_.flatten(flat_);
        if (!flat_.stacks.empty()) {
            save_file_of(flat_, file_);
            text_.clear();
            append_save_text(file_, text_);
            std::string why;
            if (replace_file_durably(path_, text_, &why))
                ++writes_;
            else
                eng::log::warn("save failed: {}", why);
        }

        lock.lock();
        busy_ = false;
        if (!has_waiting_) idle_.notify_all();
    }
}

}  // namespace fog
