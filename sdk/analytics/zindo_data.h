#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/core/ascii_json.h"

namespace ZindoNameSpace {

// Record parameters in the order they were added; a value of nullopt is left out of "value".
using ZindoParams = std::vector<std::pair<std::string, std::optional<std::string>>>;
// A flat record as it is uploaded: text values, keys in upload order.
using ZindoRecord = ascii_json::Object;

class ZindoDataOne {
  public:
    std::string eventName;
    std::optional<ZindoParams> paramsMap;  // absent for a record without parameters

    // The common fields, then "value", "ev", "clientTs" and "logIndex", each only when not empty. Takes the
    // next record number.
    ZindoRecord getDict() const;
    // The parameters as a JSON object text ("{}" when there are none).
    std::string ValueText() const;
};

// The analytics queue: records from any thread, uploaded from the main thread in batches of up to 100
// about every five seconds, each batch posted with up to three retries 3 s apart and then dropped.
class ZindoData {
  public:
    static ZindoData& instance();
    // A fresh queue and record counter (process shutdown and tests). Posts still in flight are ignored.
    static void Reset();

    static std::int32_t maxBatchSize;
    std::size_t maxQueueSize = 1000;
    float COOL_DOWN = 5;
    float sendCoolDown = 3;
    std::string postHost;

    static constexpr const char* TRACK_PATH = "/logstores/sdklog/track";
    static constexpr double POST_TIMEOUT_SECONDS = 5;
    static constexpr double RETRY_DELAY_SECONDS = 3;
    static constexpr int MAX_ATTEMPTS = 4;

    // Safe from any thread. False (and the record dropped) while the queue holds maxQueueSize records.
    bool Log(const std::string& eventName, std::optional<ZindoParams> paramsMap = std::nullopt);
    // Main thread, once per frame, with the frame's game time from ZindoCommon.
    void UpdateSend();
    void SendOneBatch();
    // Dequeues up to maxBatchSize records and expands them, in queue order (the first half of a send).
    std::vector<ZindoRecord> BuildBatch();
    static std::int32_t GetIndex();

    std::size_t QueueCount() const;
    // Batches being posted or waiting for a retry.
    std::size_t BatchesInFlight() const { return *inFlight; }
    // The upload body of a batch: {"__logs__":[records]}, pure ASCII.
    static std::string BatchBody(const std::vector<ZindoRecord>& records);

  private:
    struct Batch;
    static void Attempt(std::shared_ptr<Batch> batch);

    mutable std::mutex queueMutex;
    std::deque<ZindoDataOne> queues;
    std::shared_ptr<std::size_t> inFlight = std::make_shared<std::size_t>(0);
};

}  // namespace ZindoNameSpace
