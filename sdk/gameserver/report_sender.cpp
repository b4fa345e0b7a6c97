/*
 * Passes reports from the main thread to a sender thread through a ring with one writer and one
 * reader. send fills slots and moves a private head, wake publishes that head, and run sends up to
 * it and moves the tail, which frees the slots. Head and tail are running counts, masked only to
 * index the ring. The mutex guards just the stop and wake flags, not the slots.
 */
#include "sdk/gameserver/report_sender.h"

#include <bit>
#include <cstring>

#include "engine/http.h"
#include "engine/log.h"
#include "sdk/gameserver/vl_game.h"

namespace Vorlin {

// The size must be a power of two for the masking: 1000 becomes 1024 with mask 1023, and 0 or 1
// becomes 2.
ReportSender::ReportSender(eng::Http& http, double timeout_seconds, size_t ring_slots)
    : http_(http), timeout_(timeout_seconds), ring_(std::bit_ceil(ring_slots < 2 ? size_t{2} : ring_slots)) {
    mask_ = ring_.size() - 1;
    spill_.resize(ring_.size());
    main_.ring = ring_.data();
    main_.mask = mask_;
    main_.counters = counters_.get();
    main_.counter = clock_.uses_counter();
    // Started last, because run uses the ring, the mask and the clock at once.
    thread_ = std::thread([this] { run(); });
}

ReportSender::~ReportSender() {
    {
        // Under the lock, so the change cannot fall between the thread's test of the flag and its
        // sleep and be missed. A pass already under way still sends what was published.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_cv_.notify_one();
    if (thread_.joinable()) thread_.join();
    // The thread has stopped: what it did not take is never sent.
    auto left = static_cast<size_t>(main_.head - tail_.load());
    if (left > 0) {
        // Counted as done as well as dropped, since done must account for every queued report.
        counters_->dropped.fetch_add(left, std::memory_order_relaxed);
        counters_->done.fetch_add(left, std::memory_order_release);
        eng::log::debug("VlGame: {} reports not sent, the client was detached", left);
    }
}

void ReportSender::set_identity(std::shared_ptr<const Identity> who) {
    if (!who || who.get() == main_.who) return;
    main_.who = who.get();
    // The list only grows while the sender lives, because queued slots hold raw pointers into it.
    identities_.push_back(std::move(who));
}

bool ReportSender::send(std::string_view ext, std::string_view evt, std::string_view data,
                        size_t max_in_flight) {
    Producer& p = main_;
    // done_seen can only lag, so the estimate errs high and the shared counter is read just when
    // the bound seems reached. With a bound of 64, head 100 and done_seen 36, it is reloaded; if
    // done is now 90, 10 are in flight and the report goes on.
    if (p.head - p.done_seen >= max_in_flight) p.done_seen = p.counters->done.load(std::memory_order_acquire);
    if (p.head - p.done_seen >= max_in_flight || !p.who) {
        p.counters->dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Taken before any wait for a slot, so the wait does not shift the report's time.
    const std::uint64_t stamp = ReportClock::stamp(p.counter);
    const std::uint64_t head = p.head;
    // Full means head is a whole ring ahead: with 1024 slots, 1024 - 0 > 1023.
    if (head - p.tail_seen > p.mask) {
        p.tail_seen = tail_.load(std::memory_order_acquire);
        if (head - p.tail_seen > p.mask) {
            // Full: more reports in one frame than the ring holds. Send now rather than drop.
            ++p.full_waits;
            // Publishes as well as wakes; otherwise the thread would sleep on reports it cannot
            // see and the loop below would not end.
            wake();
            while (head - (p.tail_seen = tail_.load(std::memory_order_acquire)) > p.mask)
                std::this_thread::yield();
        }
    }
    Slot& s = p.ring[head & p.mask];
    s.who = p.who;
    s.stamp = stamp;
    constexpr std::string_view kEvent = "&event=";
    constexpr std::string_view kData = "&data=";
    const size_t size = ext.size() + kEvent.size() + evt.size() + kData.size() + data.size();
    s.size = static_cast<std::uint32_t>(size);
    // The two fixed pieces take 13 bytes, which leaves 31 for ext, evt and data together.
    if (size <= kInlineMessage) {
        char* out = s.text;
        for (std::string_view piece : {ext, kEvent, evt, kData, data}) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        }
    } else {
        std::string& spill = spill_[head & p.mask];
        spill.clear();
        spill.reserve(size);
        for (std::string_view piece : {ext, kEvent, evt, kData, data}) spill.append(piece);
    }
    // A plain write: the sender thread sees the new report only after publish.
    p.head = head + 1;
    return true;
}

void ReportSender::wake() {
    // Published before the flag is set, so the woken thread finds the new head.
    publish();
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_cv_.notify_one();
}

void ReportSender::send_slot(std::uint64_t at, const ReportClock::Batch& clock, std::string& message,
                             std::string& url) {
    const Slot& s = ring_[at & mask_];
    if (s.size <= kInlineMessage) {
        message.assign(s.text, s.size);
    } else {
        // Takes the long text without copying and leaves the old buffer of message to the slot for
        // reuse.
        message.swap(spill_[at & mask_]);
        spill_[at & mask_].clear();
    }
    const Identity& who = *s.who;
    url = VlGame::compose_url(who.base, "report", who.version, who.gid, who.gver, who.cid, who.uid,
                              clock.utc_ms(s.stamp), message, who.secret);
    // The callback holds its own share of the counters, so a reply that comes after the sender is
    // gone still has somewhere to count.
    auto counters = counters_;
    static const eng::HttpHeaders user_agent{{"User-Agent", "Android"}};
    auto id = http_.get(url, user_agent, timeout_, [counters](const eng::HttpResponse& r) {
        counters->done.fetch_add(1, std::memory_order_release);
        if (!r.ok())
            eng::log::debug("VlGame: report failed: {}",
                            r.error.empty() ? "HTTP status " + std::to_string(r.status) : r.error);
    });
    // An id of zero means the request was not queued, so the report is counted as done here.
    if (id == 0) {
        counters_->dropped.fetch_add(1, std::memory_order_relaxed);
        counters_->done.fetch_add(1, std::memory_order_release);
        eng::log::debug("VlGame: report dropped, the network queue is full");
    }
}

void ReportSender::run() {
    std::string message;
    std::string url;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The flag also covers a wake that came while the thread was busy: the wait then
            // returns at once.
            wake_cv_.wait(lock, [&] { return stop_ || woken_; });
            if (stop_) return;
            woken_ = false;
        }
        const ReportClock::Batch clock = clock_.batch();
        std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        // Everything queued up to now, oldest first; the slot is handed back as soon as it is sent.
        for (std::uint64_t head = published_.load(std::memory_order_acquire); tail != head;
             head = published_.load(std::memory_order_acquire)) {
            send_slot(tail, clock, message, url);
            // Only after send_slot has finished with the slot and its spill string, because this
            // store lets send overwrite both.
            tail_.store(++tail, std::memory_order_release);
        }
    }
}

}  // namespace Vorlin
