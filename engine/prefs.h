#pragma once
#include <memory>
#include <optional>
#include <string>

namespace eng {

// Stored settings: integers and texts by key in an SQLite file. Writes go to the database at once; a
// write is durable when flush() returns. A write the database refuses (locked by another program, a full
// disk) is logged and returns false: the game plays on with the value it holds in memory.
class Prefs {
  public:
    // Opens or creates the file; throws std::runtime_error when it cannot.
    explicit Prefs(const std::string& sqlite_path);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool has(const std::string& key) const;
    int get_int(const std::string& key, int fallback = 0) const;
    std::string get_string(const std::string& key, const std::string& fallback = "") const;
    bool set_int(const std::string& key, int value);
    bool set_string(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    bool remove_all();
    bool flush();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
