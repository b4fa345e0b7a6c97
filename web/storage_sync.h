#pragma once
#include <functional>
#include <string>

namespace web {

// Keeps the data folder, an IndexedDB-backed folder in memory, written back to the browser's storage.
// The game saves through ordinary files (temporary file, rename), so a change is seen by looking: after
// every frame the folder's listing (names, sizes, times) is compared with the last one, and a change
// starts a write-back. One write-back runs at a time; changes made meanwhile start another when it ends.
//
// A write-back lists the folder at once but copies each file later, between the browser's storage steps,
// and the save worker writes in those gaps too: a temporary file listed then is renamed away before it
// is copied, and the write-back fails. So a write-back starts only while no save is being written; a save
// that starts during one replaces a file whole (the rename), and the copy reads either the old file or
// the new one.
class StorageSync {
  public:
    struct Saves {
        std::function<bool()> writing;  // a save is being written now
        std::function<void()> wait;     // returns once none is
    };

    // `persistent` is false when the page found no usable IndexedDB: nothing is then written back.
    StorageSync(std::string folder, bool persistent, Saves saves);

    // After each frame.
    void after_frame();
    // Writes back now whatever changed, once the save in flight is on disk (the page calls this when it
    // goes to the background, where no frame may come to start a write-back that had to wait).
    void flush();
    // The page's write-back ended.
    void finished(bool ok);

    bool persistent() const { return persistent_; }
    int syncs_started() const { return started_; }
    // Write-backs that had to wait for a save.
    int waits() const { return waits_; }

  private:
    std::string listing() const;
    void start_when_free();

    std::string folder_;
    bool persistent_;
    Saves saves_;
    std::string last_listing_;
    bool changed_ = false;  // something is not written back yet
    bool running_ = false;
    bool waiting_ = false;
    int failures_in_row_ = 0;
    int started_ = 0;
    int waits_ = 0;
};

}  // namespace web
