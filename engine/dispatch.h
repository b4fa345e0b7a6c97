#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Accepts work from any thread; the frame loop runs it on the main thread at the start of a frame.
// Work posted while the queue runs waits for the next frame, so a callback is always at least one
// frame later than the post.
class Dispatcher {
  public:
    void post(std::function<void()> fn);
    // Main thread only. Returns how many jobs ran.
    int run_pending();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

}  // namespace eng
