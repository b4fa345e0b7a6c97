#pragma once
#include <string>

namespace web {

// Keeps the data folder, an IndexedDB-backed folder in memory, written back to the browser's storage.
// The game saves through ordinary files (temporary file, rename), so a change is seen by looking: after
// every frame the folder's listing (names, sizes, times) is compared with the last one, and a change
// starts a write-back. One write-back runs at a time; changes made meanwhile start another when it ends.
class StorageSync {
  public:
    // `persistent` is false when the page found no usable IndexedDB: nothing is then written back.
    StorageSync(std::string folder, bool persistent);

    // After each frame.
    void after_frame();
    // Writes back now whatever changed (the page calls this when it goes to the background).
    void flush();

    bool persistent() const { return persistent_; }
    int syncs_started() const { return started_; }

  private:
    std::string listing() const;
    void start();

    std::string folder_;
    bool persistent_;
    std::string last_listing_;
    int started_ = 0;
};

}  // namespace web
