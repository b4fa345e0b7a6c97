/*
 * Queues analytics events and posts them as JSON batches with retries. Log appends from any thread
 * under queueMutex; UpdateSend counts down and calls SendOneBatch, which takes records off the
 * queue, expands them and schedules Attempt. A batch then lives in the delayed actions and HTTP
 * callbacks that share it, until it succeeds or runs out of attempts. It refers to the queue's
 * inFlight counter weakly, so replacing the queue cuts off the old batches.
 */
#include "sdk/analytics/zindo_data.h"

#include <algorithm>

#include "engine/http.h"
#include "sdk/analytics/zindo_log_info.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {

// Guards logIndex, which is shared by the process; the queue has its own mutex.
std::mutex lockObj;
std::int32_t logIndex = 0;

std::shared_ptr<ZindoData>& holder() {
    static std::shared_ptr<ZindoData> h = std::make_shared<ZindoData>();
    return h;
}

}  // namespace

std::int32_t ZindoData::maxBatchSize = 100;

// Shared by each attempt of one upload. The body is built once, so a retry sends the same records
// with the same numbers and times.
struct ZindoData::Batch {
    std::string origin;
    std::string url;
    std::string body;
    int attempts = 0;
    // Expires when Reset destroys the queue that owns the counter, which tells a late retry or
    // response to stop.
    std::weak_ptr<std::size_t> inFlight;
};

ZindoData& ZindoData::instance() {
    return *holder();
}

void ZindoData::Reset() {
    // Records still queued go away with the old object, and its batches lose their counter.
    holder() = std::make_shared<ZindoData>();
    std::lock_guard lock(lockObj);
    logIndex = 0;
}

std::int32_t ZindoData::GetIndex() {
    std::lock_guard lock(lockObj);
    return logIndex++;
}

std::string ZindoDataOne::ValueText() const {
    ascii_json::Object pairs;
    if (paramsMap) {
        for (const auto& entry : *paramsMap) {
            // Named, not bound: older compilers cannot capture a structured binding in a lambda.
            const auto& key = entry.first;
            const auto& value = entry.second;
            // Skipped before the duplicate search, so a=1 followed by a without a value keeps a=1.
            if (!value) continue;
            // A key given twice keeps its first place and its last value.
            const auto& name = key;  // clang 14 cannot capture a structured binding
            auto same =
                std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; });
            // For example, a=1, b=2, a=3 becomes a=3, b=2.
            if (same != pairs.end())
                same->second = *value;
            else
                pairs.emplace_back(key, *value);
        }
    }
    return ascii_json::object(pairs);
}

ZindoRecord ZindoDataOne::getDict() const {
    ZindoRecord dict;
    // Without a current log info the record simply starts at "value".
    if (ZindoLogInfo::Current) dict = ZindoLogInfo::Current->toDict();
    auto add = [&](const char* key, std::string value) {
        if (!value.empty()) dict.emplace_back(key, std::move(value));
    };
    add("value", ValueText());
    add("ev", eventName);
    // Time and number are taken when the batch is built, not when Log was called, so numbers
    // follow the order of expansion.
    add("clientTs", std::to_string(ZindoCommon::NowTimestamp()));
    add("logIndex", std::to_string(ZindoData::GetIndex()));
    return dict;
}

bool ZindoData::Log(const std::string& eventName, std::optional<ZindoParams> paramsMap) {
    {
        // One lock covers both the size check and the push, so concurrent callers cannot overfill
        // the queue. It is released before the debug line is written.
        std::lock_guard lock(queueMutex);
        if (queues.size() >= maxQueueSize) return false;
        queues.push_back(ZindoDataOne{eventName, std::move(paramsMap)});
    }
    ZindoCommon::DebugLog("ZindoData add log to queue " + eventName);
    return true;
}

std::size_t ZindoData::QueueCount() const {
    std::lock_guard lock(queueMutex);
    return queues.size();
}

void ZindoData::UpdateSend() {
    // Starting at 3, the first send comes after about 3 s of game time, and later ones follow
    // COOL_DOWN.
    if (sendCoolDown >= 0) sendCoolDown -= static_cast<float>(ZindoCommon::DeltaTime());
    if (sendCoolDown < 0) {
        if (QueueCount() > 0) SendOneBatch();
        // Restarted even when the queue was empty, so a record logged just after this waits for a
        // full cool-down.
        sendCoolDown = COOL_DOWN;
    }
}

std::string ZindoData::BatchBody(const std::vector<ZindoRecord>& records) {
    // Serves only to reserve memory: a 2-character key with a 16-character value adds 2 + 16 + 2 +
    // 6 = 26. A low estimate costs a reallocation, not a wrong body.
    std::size_t estimate = 16;
    for (const auto& r : records)
        for (const auto& [k, v] : r) estimate += k.size() + v.size() + v.size() / 8 + 6;
    std::string body;
    body.reserve(estimate);
    body += "{\"__logs__\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i) body.push_back(',');
        ascii_json::append_object(body, records[i]);
    }
    body += "]}";
    return body;
}

std::vector<ZindoRecord> ZindoData::BuildBatch() {
    std::vector<ZindoDataOne> taken;
    {
        std::lock_guard lock(queueMutex);
        // With the default limit, 250 queued records leave as 100, 100 and 50 in three sends.
        while (!queues.empty() && taken.size() < static_cast<std::size_t>(maxBatchSize)) {
            taken.push_back(std::move(queues.front()));
            queues.pop_front();
        }
    }
    std::vector<ZindoRecord> records;
    records.reserve(taken.size());
    // Expanded after the lock is released, so building texts does not hold up threads that call
    // Log.
    for (const auto& one : taken) records.push_back(one.getDict());
    return records;
}

void ZindoData::SendOneBatch() {
    std::vector<ZindoRecord> records = BuildBatch();
    if (records.empty()) return;

    auto batch = std::make_shared<Batch>();
    batch->origin = postHost;
    batch->url = postHost + TRACK_PATH;
    batch->body = BatchBody(records);
    batch->inFlight = inFlight;
    // Counted before the first attempt is scheduled; finish takes it off once, on success or after
    // the last failure.
    ++*inFlight;
    ZindoCommon::DelayRunActionDelay([batch] { Attempt(batch); }, 0);
}

void ZindoData::Attempt(std::shared_ptr<Batch> batch) {
    // Holding the counter here keeps it alive for the rest of this call.
    auto counter = batch->inFlight.lock();
    if (!counter) return;  // the queue was reset while this batch waited
    ++batch->attempts;
    auto finish = [batch](bool ok, const std::string& description) {
        // Looked up again, because a Reset may have come between the post and its response.
        auto counter = batch->inFlight.lock();
        if (!counter) return;
        if (ok) {
            // The body carries the configuration text, so only its size goes to the log.
            ZindoCommon::DebugLog("ZindoData send success " + std::to_string(batch->body.size()) + " bytes");
            --*counter;
        } else if (batch->attempts < MAX_ATTEMPTS) {
            ZindoCommon::DebugLog("ZindoData send fail and retry: " + description);
            ZindoCommon::DelayRunActionDelay([batch] { Attempt(batch); }, RETRY_DELAY_SECONDS);
        } else {
            ZindoCommon::DebugLog("ZindoData send fail and all retry: " + description);
            --*counter;
        }
    };

    eng::Http* http = ZindoCommon::Platform().http;
    if (!http) {
        // Local refusals take the same route as network failures, so each uses up an attempt and
        // is retried after the delay.
        finish(false, "0 no HTTP client");
        return;
    }
    // Tests the host part kept apart from the track path, before a request is made.
    if (!eng::origin_allowed(batch->origin)) {
        finish(false, "0 the log origin is not HTTPS");
        return;
    }
    eng::HttpHeaders headers{{"Content-Type", "application/json;charset=utf-8"},
                             {"x-log-apiversion", "0.6.0"},
                             {"x-log-bodyrawsize", std::to_string(batch->body.size())}};
    auto id = http->post(
        batch->url, headers, batch->body, POST_TIMEOUT_SECONDS, [finish](const eng::HttpResponse& r) {
            finish(r.ok(), std::to_string(r.status) + " " + (r.error.empty() ? r.body : r.error));
        });
    // An id of 0 means the post was not accepted, so it is treated as a failed attempt.
    if (id == 0) finish(false, "0 too many requests in flight");
}

}  // namespace ZindoNameSpace
