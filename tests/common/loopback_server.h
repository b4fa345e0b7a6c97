#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/dispatch.h"

namespace test {

// An in-process HTTP server on 127.0.0.1 with a free port. Handlers that must never answer call
// block_forever(), which returns only when the server is torn down.
class LoopbackServer {
  public:
    httplib::Server server;

    LoopbackServer() {
        server.set_keep_alive_max_count(100000);
        server.set_tcp_nodelay(true);
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    }
    ~LoopbackServer() { stop(); }

    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    void block_forever() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return released_; });
    }
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return origin() + path; }

  private:
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// Runs dispatcher work until pred holds, for at most `limit` of wall time (network replies only; game time
// is always stepped with a fixed clock).
inline bool pump_until(eng::Dispatcher& d, const std::function<bool()>& pred,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        d.run_pending();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace test
