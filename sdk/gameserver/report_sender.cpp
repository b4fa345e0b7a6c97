#include "sdk/gameserver/report_sender.h"

#include "engine/http.h"
#include "engine/log.h"
#include "sdk/gameserver/vl_game.h"

namespace Vorlin {

ReportSender::ReportSender(eng::Http& http, double timeout_seconds) : http_(http), timeout_(timeout_seconds) {
    thread_ = std::thread([this] { run(); });
}

ReportSender::~ReportSender() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool ReportSender::send(std::shared_ptr<const Identity> who, long long time_ms, std::string message,
                        size_t max_in_flight) {
    if (counters_->in_flight.load(std::memory_order_relaxed) >= max_in_flight) {
        counters_->dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    counters_->in_flight.fetch_add(1, std::memory_order_relaxed);
    bool was_empty = false;
    {
        std::lock_guard lock(mutex_);
        was_empty = queue_.empty();
        queue_.push_back({std::move(who), time_ms, std::move(message)});
    }
    if (was_empty) wake_.notify_one();
    return true;
}

void ReportSender::run() {
    static const eng::HttpHeaders user_agent{{"User-Agent", "Android"}};
    std::vector<Entry> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            batch.swap(queue_);
        }
        for (Entry& e : batch) {
            const Identity& who = *e.who;
            std::string url = VlGame::compose_url(who.base, "report", who.version, who.gid, who.gver, who.cid,
                                                  who.uid, e.time_ms, e.message, who.secret);
            auto counters = counters_;
            auto id = http_.get(url, user_agent, timeout_, [counters](const eng::HttpResponse& r) {
                counters->in_flight.fetch_sub(1, std::memory_order_relaxed);
                if (!r.ok())
                    eng::log::debug("VlGame: report failed: {}",
                                    r.error.empty() ? "HTTP status " + std::to_string(r.status) : r.error);
            });
            if (id == 0) {
                counters_->in_flight.fetch_sub(1, std::memory_order_relaxed);
                counters_->dropped.fetch_add(1, std::memory_order_relaxed);
                eng::log::debug("VlGame: report dropped, the network queue is full");
            }
        }
        batch.clear();
    }
}

}  // namespace Vorlin
