/*
 * Turns handed-over board changes into a save file on a background thread. submit parks a delta in
 * waiting_ under mutex_; run swaps it into writing_, drops the lock, and write folds it into the
 * mirror and rewrites the file from the whole board. The flags and waiting_ are shared and need
 * mutex_; the mirror and text belong to the worker.
 */
#include "game/flow/save_worker.h"

#include <utility>

#include "engine/log.h"

namespace fog {

SaveWorker::SaveWorker(std::string path, std::chrono::milliseconds doze, std::chrono::milliseconds poll)
    : path_(std::move(path)), doze_(doze), poll_(poll), thread_([this] { run(); }) {}

SaveWorker::~SaveWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaveWorker::submit(std::unique_ptr<SaveDelta>& delta) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (has_waiting_) {
            waiting_->append(*delta);
        } else {
            std::swap(delta, waiting_);
            has_waiting_ = true;
        }
        // Busy or dozing, it finds the delta by itself.
        wake = asleep_;
        // Cleared here, not left to the worker, so a second handover before the thread runs again
        // neither notifies nor counts another wake.
        asleep_ = false;
    }
    if (wake) {
        ++wakes_;
        wake_.notify_one();
    }
}

void SaveWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    if (has_waiting_ && !busy_) wake_.notify_one();  // no need to wait for its next look
    idle_.wait(lock, [this] { return !has_waiting_ && !busy_; });
}

bool SaveWorker::pending() const {
    std::lock_guard lock(mutex_);
    return has_waiting_ || busy_;
}

void SaveWorker::write(const SaveDelta& delta) {
    // Applied before the empty check and the file write, so a skipped or failed save keeps its
    // changes in the mirror and the next save includes them.
    mirror_.apply(delta);
    mirror_.flatten(flat_);
    if (flat_.stacks.empty()) return;
    save_file_of(flat_, file_);
    text_.clear();
    append_save_text(file_, text_);
    std::string why;
    if (replace_file_durably(path_, text_, &why))
        ++writes_;
    else
        eng::log::warn("save failed: {}", why);
}

void SaveWorker::run() {
    using clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    auto doze_until = clock::now() + doze_;
    while (true) {
        // A stop still writes what is waiting: quitting must not lose the last board.
        while (!has_waiting_ && !stop_) {
            if (clock::now() < doze_until) {
                wake_.wait_for(lock, poll_);
            } else {
                asleep_ = true;
                wake_.wait(lock, [this] { return has_waiting_ || stop_; });
                asleep_ = false;
            }
        }
        if (!has_waiting_) return;
        std::swap(waiting_, writing_);
        has_waiting_ = false;
        // Covers the time without the lock: has_waiting_ is already false, so without this
        // wait_idle could return in the middle of a write.
        busy_ = true;
        lock.unlock();

        write(*writing_);
        writing_->clear();

        lock.lock();
        busy_ = false;
        doze_until = clock::now() + doze_;
        if (!has_waiting_) idle_.notify_all();
    }
}

}  // namespace fog
