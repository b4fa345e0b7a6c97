#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/dispatch.h"
#include "engine/log.h"

namespace eng {
namespace {

// Requests without a usable time-out get this one: libcurl's own default is to wait for ever.
constexpr double kDefaultTimeoutSeconds = 30.0;
constexpr long kMaxConnectMs = 10000;
// A few keep-alive connections per host serve any burst; further transfers wait for a free one.
constexpr long kMaxHostConnections = 16;
// Transfers handed to libcurl at once; further requests wait as plain records, which cost far less memory
// than a transfer does.
constexpr size_t kMaxRunning = 64;

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool has_header(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return h.first.size() == name.size() &&
               std::equal(h.first.begin(), h.first.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

}  // namespace

struct Request {
    HttpRequestId id = 0;
    std::string url;
    HttpHeaders headers;
    std::string body;
    bool is_post = false;
    double timeout = kDefaultTimeoutSeconds;
    HttpCallback cb;
    std::atomic<bool> cancelled{false};

    // Network thread only.
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::string reply;
    long max_body = 0;
    bool too_big = false;
};

struct Http::Impl {
    Dispatcher& dispatcher;
    Options options;
    // Read by callbacks posted to the dispatcher: once the client is gone they do nothing.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex mutex;
    std::deque<std::shared_ptr<Request>> incoming;
    std::vector<HttpRequestId> cancels;
    std::unordered_map<HttpRequestId, std::shared_ptr<Request>> live;  // queued or running
    // Finished, callback posted but not yet run: still cancellable.
    std::unordered_map<HttpRequestId, std::shared_ptr<Request>> delivering;
    HttpRequestId next_id = 1;
    bool stop = false;
    // Set while a wake-up is on its way to the network thread, so a burst of requests costs one.
    std::atomic<bool> wake_pending{false};

    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<Request>> running;  // network thread only
    std::thread thread;

    Impl(Dispatcher& d, Options o) : dispatcher(d), options(o) {}

    struct Delivery {
        std::shared_ptr<Request> req;
        HttpResponse response;
    };

    HttpRequestId submit(std::shared_ptr<Request> req);
    void loop();
    bool start_transfer(const std::shared_ptr<Request>& req);
    std::shared_ptr<Request> release(CURL* easy);
    static HttpResponse response_of(CURL* easy, Request& req, CURLcode result);
    void post_batch(std::vector<Delivery> batch);
};

static size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* req = static_cast<Request*>(user);
    size_t n = size * count;
    if (req->reply.size() + n > static_cast<size_t>(req->max_body)) {
        req->too_big = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    req->reply.append(data, n);
    return n;
}

HttpRequestId Http::Impl::submit(std::shared_ptr<Request> req) {
    {
        std::lock_guard lock(mutex);
        if (stop || live.size() >= static_cast<size_t>(std::max(options.max_in_flight, 0))) return 0;
        req->id = next_id++;
        req->max_body = options.max_body_bytes;
        live.emplace(req->id, req);
        incoming.push_back(req);
    }
    HttpRequestId id = req->id;
    if (!wake_pending.exchange(true)) curl_multi_wakeup(multi);
    return id;
}

bool Http::Impl::start_transfer(const std::shared_ptr<Request>& req) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    req->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, req->url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    long timeout_ms = static_cast<long>(req->timeout * 1000.0);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout_ms, kMaxConnectMs));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req->max_body));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, req.get());
    for (const auto& [k, v] : req->headers)
        req->header_list = curl_slist_append(req->header_list, (k + ": " + v).c_str());
    if (req->is_post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->body.size()));
        // The body goes out raw: no form content type unless the caller names one, and no
        // 100-continue round trip.
        if (!has_header(req->headers, "Content-Type"))
            req->header_list = curl_slist_append(req->header_list, "Content-Type:");
        req->header_list = curl_slist_append(req->header_list, "Expect:");
    }
    if (req->header_list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, req->header_list);
    running.emplace(e, req);
    curl_multi_add_handle(multi, e);
    return true;
}

std::shared_ptr<Request> Http::Impl::release(CURL* easy) {
    auto it = running.find(easy);
    if (it == running.end()) return nullptr;
    auto req = it->second;
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(req->header_list);
    req->header_list = nullptr;
    req->easy = nullptr;
    return req;
}

HttpResponse Http::Impl::response_of(CURL* easy, Request& req, CURLcode result) {
    HttpResponse r;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (req.too_big || result == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply longer than " + std::to_string(req.max_body) + " bytes";
    } else if (result != CURLE_OK) {
        r.error = curl_easy_strerror(result);
    }
    if (r.error.empty()) r.body = std::move(req.reply);
    req.reply.clear();
    return r;
}

// One job per batch of replies, run on the main thread, as are cancel() and the destructor; so a live flag
// there means a live client, checked again after every callback in case one of them ended the client.
void Http::Impl::post_batch(std::vector<Delivery> batch) {
    dispatcher.post([alive_flag = alive, this, batch = std::move(batch)] {
        if (!*alive_flag) return;
        {
            std::lock_guard lock(mutex);
            for (const auto& d : batch) delivering.erase(d.req->id);
        }
        for (const auto& d : batch) {
            if (!*alive_flag) return;
            if (!d.req->cancelled) d.req->cb(d.response);
        }
    });
}

// The shared state is locked twice per round, not per transfer, so the main thread rarely waits for it.
void Http::Impl::loop() {
    std::vector<std::shared_ptr<Request>> adds;
    std::vector<HttpRequestId> cancel_now;
    std::vector<HttpRequestId> gone;
    std::vector<Delivery> out;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stop) break;
            wake_pending = false;
            while (!incoming.empty() && running.size() + adds.size() < kMaxRunning) {
                adds.push_back(std::move(incoming.front()));
                incoming.pop_front();
            }
            cancel_now.swap(cancels);
        }
        for (auto& req : adds) {
            if (req->cancelled) {
                gone.push_back(req->id);
            } else if (!start_transfer(req)) {
                gone.push_back(req->id);
                out.push_back({req, HttpResponse{0, {}, "cannot create transfer"}});
            }
        }
        adds.clear();
        for (HttpRequestId id : cancel_now) {
            for (auto& [easy, req] : running) {
                if (req->id == id) {
                    release(easy);
                    gone.push_back(id);
                    break;
                }
            }
        }
        cancel_now.clear();

        int still_running = 0;
        curl_multi_perform(multi, &still_running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            auto it = running.find(easy);
            if (it == running.end()) continue;
            HttpResponse r = response_of(easy, *it->second, result);
            auto req = release(easy);
            gone.push_back(req->id);
            if (!req->cancelled) out.push_back({std::move(req), std::move(r)});
        }

        bool waiting = false;
        {
            std::lock_guard lock(mutex);
            for (HttpRequestId id : gone) live.erase(id);
            for (const auto& d : out) delivering.emplace(d.req->id, d.req);
            waiting = !incoming.empty() && running.size() < kMaxRunning;
        }
        gone.clear();
        if (!out.empty()) {
            post_batch(std::move(out));
            out.clear();
        }
        // Requests waiting for a free slot start at once; otherwise sleep until a socket or a wake-up.
        if (!waiting) curl_multi_poll(multi, nullptr, 0, 500, nullptr);
    }
    // Shutting down: whatever is still running is abandoned; its callbacks never run.
    while (!running.empty()) release(running.begin()->first);
}

Http::Http(Dispatcher& dispatcher) : Http(dispatcher, Options{}) {}

Http::Http(Dispatcher& dispatcher, Options options) : impl_(std::make_unique<Impl>(dispatcher, options)) {
    global_init_once();
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    impl_->thread = std::thread([this] { impl_->loop(); });
}

Http::~Http() {
    *impl_->alive = false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable()) impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
}

static std::shared_ptr<Request> make_request(const std::string& url, const HttpHeaders& headers,
                                             double timeout_seconds, HttpCallback cb) {
    auto req = std::make_shared<Request>();
    req->url = url;
    req->headers = headers;
    req->timeout = timeout_seconds > 0 ? timeout_seconds : kDefaultTimeoutSeconds;
    req->cb = std::move(cb);
    return req;
}

HttpRequestId Http::get(const std::string& url, const HttpHeaders& headers, double timeout_seconds,
                        HttpCallback cb) {
    return impl_->submit(make_request(url, headers, timeout_seconds, std::move(cb)));
}

HttpRequestId Http::post(const std::string& url, const HttpHeaders& headers, std::string body,
                         double timeout_seconds, HttpCallback cb) {
    auto req = make_request(url, headers, timeout_seconds, std::move(cb));
    req->is_post = true;
    req->body = std::move(body);
    return impl_->submit(std::move(req));
}

void Http::cancel(HttpRequestId id) {
    if (id == 0) return;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->live.find(id);
        if (it == impl_->live.end()) {
            auto done = impl_->delivering.find(id);
            if (done != impl_->delivering.end()) done->second->cancelled = true;
            return;
        }
        // A request still waiting for a slot is skipped when its turn comes.
        it->second->cancelled = true;
        impl_->cancels.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
}

size_t Http::in_flight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live.size();
}

}  // namespace eng
