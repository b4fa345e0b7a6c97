#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unordered_set>

#include "sdk/settings/build_settings.h"

namespace httplib {
class Server;
}

namespace fog {

// The server side of the game-server protocol and the log service's upload endpoint, for development and
// tests. Binds 127.0.0.1 only.
//   GET  /game, /game_dev           action "login": enciphered {"uid":<9 digits>,"down":<bool>}
//   GET  /log                        action "report": signature checked (403 when wrong), event recorded
//   POST /logstores/sdklog/track     analytics batch: headers and body checked (400 when wrong), recorded
// Every request to /game, /game_dev and /log must carry a valid signature. A report whose signature was
// seen before is recorded with "replayed": true. Bodies over kMaxBodyBytes get 413, batches nested deeper
// than kMaxJsonDepth 400; connections are served newest first by kWorkers workers with short time-outs.
class DevServer {
  public:
    static constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;
    static constexpr int kMaxJsonDepth = 64;
    static constexpr size_t kWorkers = 64;
    static constexpr size_t kMaxConnections = 8192;  // open descriptors, waiting connections included

    struct Options {
        std::string events_file;   // one JSON line per verified report (its query parameters); empty: none
        std::string batches_file;  // one JSON line per analytics post (headers and body); empty: none
        bool down = false;         // login replies say "down": true
        std::string web_root;      // the web build to serve at "/"; empty: none
        size_t keep_in_memory = 100000;
    };

    DevServer(BuildSettings settings, Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Port 0 picks a free one. Returns the bound port; throws std::runtime_error when it cannot bind.
    int start(int port);
    void stop();
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Copies of what was recorded so far (the newest keep_in_memory entries).
    std::deque<nlohmann::ordered_json> events() const;
    std::deque<nlohmann::ordered_json> batches() const;
    std::uint64_t rejected() const;
    std::uint64_t logins() const;

    // Splits a raw query at its "&sign=" and checks the signature; false when absent or wrong.
    static bool signature_valid(const std::string& raw_query, const std::string& secret);
    // key=value pairs of a raw query in order, values as sent.
    static nlohmann::ordered_json query_params(const std::string& raw_query);

  private:
    void record(std::deque<nlohmann::ordered_json>& list, std::FILE* file, nlohmann::ordered_json line);
    std::string new_uid();
    bool seen_before(const std::string& sign);

    BuildSettings settings_;
    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::deque<nlohmann::ordered_json> events_;
    std::deque<nlohmann::ordered_json> batches_;
    std::FILE* events_out_ = nullptr;
    std::FILE* batches_out_ = nullptr;
    std::uint64_t rejected_ = 0;
    std::uint64_t logins_ = 0;
    std::unordered_set<std::string> seen_signs_;  // the newest keep_in_memory report signatures
    std::deque<std::string> seen_order_;
};

}  // namespace fog
