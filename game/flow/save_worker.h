#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"

namespace fog {

// Writes saves on a thread of its own, one at a time, each durably (temporary file, flush, rename). It is
// handed what changed since the last save (a SaveDelta) and keeps the whole board itself (a SaveMirror),
// so the main thread copies only what changed. A delta handed over while another is waiting joins it: only
// the newest board is written. A board with no stacks is not written (the last save stays). The text is
// made here, off the main thread.
// Waking a sleeping thread is a system call that costs a large board's frame a good part of its time, so
// after a write the worker dozes: it looks for the next delta every `poll` on its own for `doze`, longer
// than the game's 3 s between saves, and only then sleeps until woken. A save handed over while it dozes
// costs the frame no wake; one that finds it asleep wakes it.
class SaveWorker {
  public:
    static constexpr std::chrono::milliseconds kPoll{20};
    static constexpr std::chrono::milliseconds kDoze{5000};

    explicit SaveWorker(std::string path, std::chrono::milliseconds doze = kDoze,
                        std::chrono::milliseconds poll = kPoll);
    // Waits for the snapshot in flight and the one waiting, then ends the thread.
    ~SaveWorker();
    SaveWorker(const SaveWorker&) = delete;
    SaveWorker& operator=(const SaveWorker&) = delete;

    // Takes the delta and leaves the caller another buffer to clear and fill next time. Buffers change hands
    // by pointer: a handover touches none of their lines, which the other thread last wrote.
    void submit(std::unique_ptr<SaveDelta>& delta);
    // Returns once nothing is waiting or being written; a delta waiting for a dozing worker is taken now.
    void wait_idle();
    // A snapshot is waiting or being written.
    bool pending() const;
    int writes() const { return writes_.load(); }
    // How many times a handover had to wake the thread.
    int wakes() const { return wakes_.load(); }

  private:
    void run();
    void write(const SaveDelta& delta);

    const std::string path_;
    const std::chrono::milliseconds doze_, poll_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::unique_ptr<SaveDelta> waiting_ = std::make_unique<SaveDelta>();
    std::unique_ptr<SaveDelta> writing_ = std::make_unique<SaveDelta>();
    SaveMirror mirror_;  // the worker's own: the board as the deltas so far leave it
    SaveSnapshot flat_;
    SaveFile file_;  // the worker's own: the snapshot as a file, then its text
    std::string text_;
    bool has_waiting_ = false;
    bool busy_ = false;
    bool asleep_ = false;  // waiting to be woken, not looking on its own
    bool stop_ = false;
    std::atomic<int> writes_{0};
    std::atomic<int> wakes_{0};
    std::thread thread_;  // last: it starts once every other member is ready
};

}  // namespace fog
