#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Dispatcher;

struct HttpResponse {
    long status = 0;  // 0 when no HTTP answer arrived
    std::string body;
    std::string error;  // empty on a transport success (any status)
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = std::uint64_t;

// HTTP client on one network thread (libcurl multi, connections reused). Calls return at once; the
// callback runs later on the main thread through the dispatcher. Every transfer has an explicit time-out.
// At most max_in_flight requests are queued or running; beyond that a request is refused at once: the
// call returns 0 and the callback is not run.
class Http {
  public:
    struct Options {
        int max_in_flight = 1024;
        long max_body_bytes = 4 * 1024 * 1024;  // longer replies fail with an error
    };
    explicit Http(Dispatcher& dispatcher);
    Http(Dispatcher& dispatcher, Options options);
    ~Http();  // cancels what is in flight and joins the thread; callbacks not yet run are dropped
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    HttpRequestId get(const std::string& url, const HttpHeaders& headers, double timeout_seconds,
                      HttpCallback cb);
    HttpRequestId post(const std::string& url, const HttpHeaders& headers, std::string body,
                       double timeout_seconds, HttpCallback cb);
    // The callback of a cancelled request never runs.
    void cancel(HttpRequestId id);
    size_t in_flight() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Origins must be HTTPS, except loopback hosts (127.0.0.0/8, localhost, [::1]) which may use HTTP.
bool origin_allowed(const std::string& origin);

}  // namespace eng
