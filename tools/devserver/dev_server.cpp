#include "tools/devserver/dev_server.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "sdk/gameserver/vl_game.h"
#include "tools/devserver/web_serving.h"

namespace fog {
namespace {

std::string raw_query_of(const httplib::Request& req) {
    auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

bool all_digits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

void reply_text(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain");
}

// Connections are served newest first by a fixed set of workers. A crowd of idle or slow connections
// waits at the back (and times out there) while a client that just connected is served at once.
class NewestFirstPool : public httplib::TaskQueue {
  public:
    explicit NewestFirstPool(size_t workers) {
        for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }
    ~NewestFirstPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }

    // The server has stopped: its connections close at once, so the waiting ones drain quickly.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

  private:
    void work() {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.back());
                jobs_.pop_back();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// Nesting of a JSON text, counted without parsing: a body nested deeper than any real batch is refused
// before the parser and the recorder, which recurse, ever see it.
bool json_depth_within(const std::string& text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > max_depth) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// Each waiting connection holds a descriptor: let the crowd wait rather than fail to accept the next one.
void raise_descriptor_limit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
    rlim_t want = std::min<rlim_t>(lim.rlim_max, DevServer::kMaxConnections);
    if (lim.rlim_cur < want) {
        lim.rlim_cur = want;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

}  // namespace

DevServer::DevServer(BuildSettings settings, Options options)
    : settings_(std::move(settings)), options_(std::move(options)) {
    auto open = [](const std::string& path) -> std::FILE* {
        if (path.empty()) return nullptr;
        std::FILE* f = std::fopen(path.c_str(), "a");
        if (!f) throw std::runtime_error("devserver: cannot open " + path + " for appending");
        return f;
    };
    events_out_ = open(options_.events_file);
    batches_out_ = open(options_.batches_file);
}

DevServer::~DevServer() {
    stop();
    if (events_out_) std::fclose(events_out_);
    if (batches_out_) std::fclose(batches_out_);
}

bool DevServer::signature_valid(const std::string& raw_query, const std::string& secret) {
    auto at = raw_query.rfind("&sign=");
    if (at == std::string::npos) return false;
    std::string given = raw_query.substr(at + 6);
    std::string expected = Vorlin::VlGame::_makesign(raw_query.substr(0, at), secret);
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

nlohmann::ordered_json DevServer::query_params(const std::string& raw_query) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    size_t start = 0;
    while (start <= raw_query.size()) {
        size_t amp = raw_query.find('&', start);
        if (amp == std::string::npos) amp = raw_query.size();
        std::string piece = raw_query.substr(start, amp - start);
        if (!piece.empty()) {
            auto eq = piece.find('=');
            std::string key = piece.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
            // Not UTF-8 would make the line unwritable; such a request cannot come from the client anyway.
            out[key] = value;
        }
        start = amp + 1;
    }
    return out;
}

std::string DevServer::new_uid() {
    unsigned char b[8];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("devserver: no random bytes");
    std::uint64_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    return std::to_string(100000000 + v % 900000000);
}

bool DevServer::seen_before(const std::string& sign) {
    std::lock_guard lock(mutex_);
    if (!seen_signs_.insert(sign).second) return true;
    seen_order_.push_back(sign);
    while (seen_order_.size() > options_.keep_in_memory) {
        seen_signs_.erase(seen_order_.front());
        seen_order_.pop_front();
    }
    return false;
}

void DevServer::record(std::deque<nlohmann::ordered_json>& list, std::FILE* file,
                       nlohmann::ordered_json line) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    if (file) {
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }
    list.push_back(std::move(line));
    while (list.size() > options_.keep_in_memory) list.pop_front();
}

int DevServer::start(int port) {
    if (server_) throw std::runtime_error("devserver: already started");
    server_ = std::make_unique<httplib::Server>();
    auto& s = *server_;
    raise_descriptor_limit();
    s.new_task_queue = [] { return new NewestFirstPool(kWorkers); };
    s.set_keep_alive_max_count(100000);
    s.set_tcp_nodelay(true);
    serve_pages(s, options_.web_root);
    // A client that goes quiet for a second mid-request, or idles a second between requests, is dropped:
    // the game and the SDK send whole requests at once.
    s.set_read_timeout(1, 0);
    s.set_write_timeout(5, 0);
    s.set_keep_alive_timeout(1);
    s.set_payload_max_length(kMaxBodyBytes);  // larger bodies get 413 before they are read

    auto game = [this](const httplib::Request& req, httplib::Response& res) {
        std::string query = raw_query_of(req);
        if (!signature_valid(query, settings_.secret)) {
            {
                std::lock_guard lock(mutex_);
                ++rejected_;
            }
            return reply_text(res, 403, "bad signature");
        }
        auto params = query_params(query);
        if (params.value("action", "") != "login") return reply_text(res, 404, "unknown action");
        // A returning player keeps the id the client sends; anyone else gets a fresh one.
        std::string uid = params.value("uid", "");
        if (!(uid.size() == 9 && all_digits(uid))) uid = new_uid();
        std::string reply =
            std::string("{\"uid\":") + uid + ",\"down\":" + (options_.down ? "true" : "false") + "}";
        {
            std::lock_guard lock(mutex_);
            ++logins_;
        }
        reply_text(res, 200, Vorlin::VlGame::_encrypt(reply, settings_.secret_server));
    };
    s.Get("/game", game);
    s.Get("/game_dev", game);

    s.Get("/log", [this](const httplib::Request& req, httplib::Response& res) {
        std::string query = raw_query_of(req);
        if (!signature_valid(query, settings_.secret)) {
            {
                std::lock_guard lock(mutex_);
                ++rejected_;
            }
            return reply_text(res, 403, "bad signature");
        }
        auto params = query_params(query);
        if (params.value("action", "") != "report") return reply_text(res, 404, "unknown action");
        // A signed report sent again is recorded again but marked: what the real service does with one is
        // not known, so nothing is refused on it.
        if (seen_before(params.value("sign", ""))) params["replayed"] = true;
        record(events_, events_out_, std::move(params));
        reply_text(res, 200, "");
    });

    s.Post("/logstores/sdklog/track", [this](const httplib::Request& req, httplib::Response& res) {
        auto bad = [&](const std::string& why) {
            {
                std::lock_guard lock(mutex_);
                ++rejected_;
            }
            reply_text(res, 400, why);
        };
        std::string type = req.get_header_value("Content-Type");
        std::string api = req.get_header_value("x-log-apiversion");
        std::string size = req.get_header_value("x-log-bodyrawsize");
        if (type != "application/json;charset=utf-8")
            return bad("Content-Type must be application/json;charset=utf-8");
        if (api != "0.6.0") return bad("x-log-apiversion must be 0.6.0");
        if (!all_digits(size) || size != std::to_string(req.body.size()))
            return bad("x-log-bodyrawsize must equal the body's byte count");
        if (!json_depth_within(req.body, kMaxJsonDepth))
            return bad("body is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        auto body = nlohmann::ordered_json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("__logs__") ||
            !body["__logs__"].is_array())
            return bad("body must be a JSON object with a \"__logs__\" array");
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        line["headers"] = {{"Content-Type", type}, {"x-log-apiversion", api}, {"x-log-bodyrawsize", size}};
        line["body"] = std::move(body);
        record(batches_, batches_out_, std::move(line));
        reply_text(res, 200, "");
    });

    auto listening = std::make_shared<int>(-1);
    s.set_socket_options([listening](socket_t sock) {
        httplib::default_socket_options(sock);
        *listening = sock;
    });
    port_ = port == 0 ? s.bind_to_any_port("127.0.0.1") : (s.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        throw std::runtime_error("devserver: cannot bind 127.0.0.1:" + std::to_string(port));
    }
    // The library listens with a queue of 5: a crowd connecting at once would keep a real client's
    // handshake waiting for retries. Listening again only lengthens the queue.
    if (*listening >= 0) ::listen(*listening, SOMAXCONN);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return port_;
}

void DevServer::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::deque<nlohmann::ordered_json> DevServer::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}
std::deque<nlohmann::ordered_json> DevServer::batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}
std::uint64_t DevServer::rejected() const {
    std::lock_guard lock(mutex_);
    return rejected_;
}
std::uint64_t DevServer::logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
}

}  // namespace fog
