#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"

namespace fog {

// Writes save snapshots on a thread of its own, one at a time, each durably (temporary file, flush,
// rename). A snapshot handed over while another is waiting replaces it: only the newest board matters.
// The three snapshot buffers change hands by swapping, so a warm writer allocates nothing per save; the
// text is made here, off the main thread.
class SaveWorker {
  public:
    explicit SaveWorker(std::string path);
    // Waits for the snapshot in flight and the one waiting, then ends the thread.
    ~SaveWorker();
    SaveWorker(const SaveWorker&) = delete;
    SaveWorker& operator=(const SaveWorker&) = delete;

    // Takes the snapshot; gives back an older buffer for the caller to fill next time.
    void submit(SaveSnapshot& snapshot);
    // Returns once nothing is waiting or being written.
    void wait_idle();
    // A snapshot is waiting or being written.
    bool pending() const;
    int writes() const { return writes_.load(); }

  private:
    void run();

    const std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    SaveSnapshot waiting_;
    SaveSnapshot writing_;
    SaveFile file_;  // the worker's own: the snapshot as a file, then its text
    std::string text_;
    bool has_waiting_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::atomic<int> writes_{0};
    std::thread thread_;  // last: it starts once every other member is ready
};

}  // namespace fog
