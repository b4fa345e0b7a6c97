#pragma once
#include <optional>
#include <string>

namespace eng {

// Text assets by name from the content folder ("Rule" -> content/Rule.json), plus the platform values
// the game and SDK read: the persistent data folder, version text, package id and device id.
class Assets {
  public:
    Assets(std::string content_dir, std::string data_dir);
    std::optional<std::string> text(const std::string& name) const;
    const std::string& content_dir() const { return content_dir_; }
    const std::string& data_dir() const { return data_dir_; }
    std::string version_text() const;
    std::string package_id() const { return "com.fogbound.game"; }
    // Stable per install: made once and kept in the data folder.
    std::string device_id() const;

  private:
    std::string content_dir_;
    std::string data_dir_;
};

}  // namespace eng
