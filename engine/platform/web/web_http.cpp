// The HTTP client of the browser build: the page's own fetch (XMLHttpRequest through emscripten_fetch)
// instead of libcurl. Requests may come from any thread; each starts on the browser's main thread, where
// the page runs its network callbacks, and the reply reaches the caller through the dispatcher as on
// desktop, so callbacks run on the frame loop's thread at least one frame after the request.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/dispatch.h"
#include "engine/http.h"
#include "engine/log.h"

namespace eng {
namespace {

// Same default as the desktop client: a request never waits for ever.
constexpr double kDefaultTimeoutSeconds = 30.0;

}  // namespace

struct WebRequest {
    HttpRequestId id = 0;
    std::string url;
    HttpHeaders headers;
    std::string body;
    bool is_post = false;
    double timeout = kDefaultTimeoutSeconds;
    HttpCallback cb;
    std::atomic<bool> cancelled{false};
    void* owner = nullptr;  // the Http::Impl that runs it

    // Browser main thread only.
    std::vector<const char*> header_ptrs;
    emscripten_fetch_t* fetch = nullptr;
    double started_ms = 0;
};

struct Http::Impl {
    Dispatcher& dispatcher;
    Options options;
    // Read by callbacks posted to the dispatcher: once the client is gone they do nothing.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex mutex;
    std::unordered_map<HttpRequestId, std::shared_ptr<WebRequest>> live;  // waiting, running or delivering
    HttpRequestId next_id = 1;
    bool stop = false;

    Impl(Dispatcher& d, Options o) : dispatcher(d), options(o) {}

    HttpRequestId submit(std::shared_ptr<WebRequest> req);
    static void start_on_main(void* raw);
    static void finished(emscripten_fetch_t* fetch);
    void deliver(const std::shared_ptr<WebRequest>& req, HttpResponse response);
};

namespace {

// Keeps a request alive while the browser works on it; the fetch's user data holds one of these.
struct InFlight {
    std::shared_ptr<WebRequest> req;
};

}  // namespace

void Http::Impl::start_on_main(void* raw) {
    std::unique_ptr<InFlight> flight(static_cast<InFlight*>(raw));
    WebRequest& r = *flight->req;
    Impl* self = static_cast<Impl*>(r.owner);
    {
        std::lock_guard lock(self->mutex);
        if (self->stop || r.cancelled) {
            self->live.erase(r.id);
            return;
        }
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.is_post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(r.timeout * 1000.0);
    for (const auto& [k, v] : r.headers) {
        r.header_ptrs.push_back(k.c_str());
        r.header_ptrs.push_back(v.c_str());
    }
    r.header_ptrs.push_back(nullptr);
    attr.requestHeaders = r.header_ptrs.data();
    if (r.is_post) {
        attr.requestData = r.body.data();
        attr.requestDataSize = r.body.size();
    }
    attr.onsuccess = finished;
    attr.onerror = finished;
    attr.userData = flight.get();
    r.started_ms = emscripten_get_now();
    InFlight* held = flight.release();
    r.fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!r.fetch) {
        std::unique_ptr<InFlight> back(held);
        HttpResponse failed;
        failed.error = "the browser refused the request";
        self->deliver(back->req, std::move(failed));
    }
}

// Success and failure both end here, on the browser's main thread; so does a fetch closed in flight.
void Http::Impl::finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
    if (!flight) return;
    fetch->userData = nullptr;
    WebRequest& r = *flight->req;
    HttpResponse response;
    response.status = fetch->status;
    const double elapsed_s = (emscripten_get_now() - r.started_ms) / 1000.0;
    Impl* self = static_cast<Impl*>(r.owner);
    const long max_body = self->options.max_body_bytes;
    if (fetch->status == 0) {
        // The page learns nothing more of a failed request: a refused connection, a reply without the
        // CORS headers and a time-out all look alike, except by the clock.
        response.error = elapsed_s + 0.05 >= r.timeout
                             ? "timed out after " + std::to_string(r.timeout) + " s"
                             : std::string("no answer (network error or refused by the browser)");
    } else if (fetch->numBytes > static_cast<uint64_t>(std::max(max_body, 0L))) {
        response.error = "reply longer than " + std::to_string(max_body) + " bytes";
    } else {
        response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    r.fetch = nullptr;
    emscripten_fetch_close(fetch);
    self->deliver(flight->req, std::move(response));
}

void Http::Impl::deliver(const std::shared_ptr<WebRequest>& req, HttpResponse response) {
    dispatcher.post([alive_flag = alive, this, req, response = std::move(response)] {
        if (!*alive_flag) return;
        {
            std::lock_guard lock(mutex);
            live.erase(req->id);
        }
        if (!req->cancelled) req->cb(response);
    });
}

Http::Http(Dispatcher& dispatcher) : Http(dispatcher, Options{}) {}

Http::Http(Dispatcher& dispatcher, Options options) : impl_(std::make_unique<Impl>(dispatcher, options)) {}

Http::~Http() {
    *impl_->alive = false;
    std::vector<std::shared_ptr<WebRequest>> running;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
        for (auto& [id, req] : impl_->live) {
            req->cancelled = true;
            running.push_back(req);
        }
        impl_->live.clear();
    }
    // Closing a fetch in flight aborts it and runs its error handler at once; the handler posts to a
    // dispatcher whose jobs check the live flag, so nothing reaches a caller. Fetches belong to the
    // browser's main thread, which is where the game ends too.
    if (emscripten_is_main_browser_thread())
        for (auto& req : running)
            if (req->fetch) emscripten_fetch_close(req->fetch);
}

static std::shared_ptr<WebRequest> make_request(const std::string& url, const HttpHeaders& headers,
                                                double timeout_seconds, HttpCallback cb) {
    auto req = std::make_shared<WebRequest>();
    req->url = url;
    // The browser sets these itself and refuses a page that tries.
    for (const auto& h : headers) {
        std::string lower = h.first;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "user-agent" || lower == "content-length" || lower == "connection" || lower == "host")
            continue;
        req->headers.push_back(h);
    }
    req->timeout = timeout_seconds > 0 ? timeout_seconds : kDefaultTimeoutSeconds;
    req->cb = std::move(cb);
    return req;
}

HttpRequestId Http::Impl::submit(std::shared_ptr<WebRequest> req) {
    {
        std::lock_guard lock(mutex);
        if (stop || live.size() >= static_cast<size_t>(std::max(options.max_in_flight, 0))) return 0;
        req->id = next_id++;
        req->owner = this;
        live.emplace(req->id, req);
    }
    HttpRequestId id = req->id;
    auto* flight = new InFlight{std::move(req)};
    if (emscripten_is_main_browser_thread())
        start_on_main(flight);
    else
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, start_on_main, flight);
    return id;
}

HttpRequestId Http::get(const std::string& url, const HttpHeaders& headers, double timeout_seconds,
                        HttpCallback cb) {
    return impl_->submit(make_request(url, headers, timeout_seconds, std::move(cb)));
}

HttpRequestId Http::post(const std::string& url, const HttpHeaders& headers, std::string body,
                         double timeout_seconds, HttpCallback cb) {
    auto req = make_request(url, headers, timeout_seconds, std::move(cb));
    req->body = std::move(body);
    req->is_post = true;
    return impl_->submit(std::move(req));
}

void Http::cancel(HttpRequestId id) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->live.find(id);
    if (it == impl_->live.end()) return;
    it->second->cancelled = true;
}

size_t Http::in_flight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live.size();
}

}  // namespace eng
