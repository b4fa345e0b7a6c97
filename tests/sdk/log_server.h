/*
 * Runs an HTTP service on a free local port from its own thread, so a test can aim a client at
 * origin() and read back what it posted through received(). Handlers run on server threads, so
 * mutex guards the upload list. A test steers the answers through the atomics status and hold.
 */
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdktest {

// An in-process log service on 127.0.0.1 that records every upload and answers with a chosen status.
class LogServer {
  public:
    struct Upload {
        std::string body;
        std::string contentType;
        std::string apiVersion;
        std::string rawSize;
    };

    LogServer() {
        server.Post("/logstores/sdklog/track", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                uploads.push_back({req.body, req.get_header_value("Content-Type"),
                                   req.get_header_value("x-log-apiversion"),
                                   req.get_header_value("x-log-bodyrawsize")});
            }
            if (hold) {
                // Answers only when released, at most 8 s later: the "answers slowly" service.
                std::unique_lock lock(mutex);
                // The wait gives up mutex, so received() and other uploads go on meanwhile; this
                // upload is already recorded.
                released.wait_for(lock, std::chrono::seconds(8), [this] { return !hold; });
            }
            res.status = status;
            res.set_content("{}", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Gives the listener up to 2 s (400 times 5 ms) to come up.
        for (int i = 0; i < 400 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LogServer() {
        // Wakes a held handler first, or the shutdown could wait out its 8 s.
        release();
        server.stop();
        thread.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<Upload> received() {
        std::lock_guard lock(mutex);
        return uploads;
    }
    void release() {
        {
            // Cleared under mutex, so a handler between testing hold and falling asleep cannot
            // miss the notify.
            std::lock_guard lock(mutex);
            hold = false;
        }
        released.notify_all();
    }

    std::atomic<int> status{200};
    std::atomic<bool> hold{false};

  private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<Upload> uploads;
};

}  // namespace sdktest
