/*
 * Queues jobs under a lock and runs them in posting order, a batch at a time.
 */
#include "engine/dispatch.h"

namespace eng {

void Dispatcher::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

int Dispatcher::run_pending() {
    {
        std::lock_guard lock(mutex_);
        // Jobs run after the lock is released, so they can call post() without deadlocking.
        running_.swap(queue_);
    }
    int n = 0;
    for (auto& fn : running_) {
        fn();
        ++n;
    }
    running_.clear();
    return n;
}

size_t Dispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace eng
