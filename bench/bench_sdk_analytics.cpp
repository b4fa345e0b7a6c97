#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/dispatch.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/analytics/zindo_log_info.h"
#include "sdk/core/zindo_common.h"

using namespace ZindoNameSpace;

namespace {

void common_fields() {
    auto info = std::make_shared<ZindoLogInfo>();
    info->gameName = "Fogbound";
    info->pn = "com.fogbound.game";
    info->appVersion = "0.1";
    info->deviceid = "0123456789abcdef0123456789abcdef";
    info->sessionId = info->deviceid + "_1797986116_42";
    info->attrid = "house-attribution-id";
    ZindoLogInfo::Current = info;
}

// One advert record queued: what a handler pays on the main thread.
void BM_Log(benchmark::State& state) {
    ZindoData::Reset();
    for (auto _ : state) {
        ZindoData::instance().Log(
            "ad_load",
            ZindoParams{{"mediationType", "house"}, {"unitId", "house-rewarded"}, {"adtype", "reward"}});
        if (ZindoData::instance().QueueCount() >= 1000) {
            state.PauseTiming();
            ZindoData::Reset();
            state.ResumeTiming();
        }
    }
    ZindoData::Reset();
}
BENCHMARK(BM_Log);

// A batch of 100 records expanded with the common fields and written as the upload body (manual time:
// queueing the records between iterations is left out).
void BM_BuildBatchOf100(benchmark::State& state) {
    common_fields();
    ZindoData::Reset();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            ZindoData::instance().Log("ad_show", ZindoParams{{"mediationType", "house"},
                                                             {"unitId", "house-rewarded"},
                                                             {"adtype", "reward"},
                                                             {"network_firm_id", "house"},
                                                             {"ecpm", "0.01"}});
        auto start = std::chrono::steady_clock::now();
        auto records = ZindoData::instance().BuildBatch();
        std::string body = ZindoData::BatchBody(records);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["body_bytes"] = static_cast<double>(bytes);
    ZindoData::Reset();
    ZindoLogInfo::Current.reset();
}
BENCHMARK(BM_BuildBatchOf100)->UseManualTime();

// Writing the body alone, for records already expanded.
void BM_BatchBodyOf100(benchmark::State& state) {
    common_fields();
    ZindoData::Reset();
    for (int i = 0; i < 100; ++i)
        ZindoData::instance().Log("ad_show", ZindoParams{{"mediationType", "house"}, {"ecpm", "0.01"}});
    auto records = ZindoData::instance().BuildBatch();
    for (auto _ : state) benchmark::DoNotOptimize(ZindoData::BatchBody(records));
    ZindoData::Reset();
    ZindoLogInfo::Current.reset();
}
BENCHMARK(BM_BatchBodyOf100);

// The SDK's per-frame step while nothing is due: the steady state of every game frame.
void BM_IdleFrame(benchmark::State& state) {
    eng::Dispatcher dispatcher;
    ZindoCommon::Reset();
    ZindoCommon::SetPlatform({.dispatcher = &dispatcher});
    ZindoData::Reset();
    for (int i = 0; i < 8; ++i) ZindoCommon::DelayRunActionDelay([] {}, 1e9);  // timers far in the future
    for (auto _ : state) {
        ZindoCommon::Advance(1.0 / 60);
        ZindoData::instance().UpdateSend();
    }
    ZindoCommon::Reset();
}
BENCHMARK(BM_IdleFrame);

}  // namespace

BENCHMARK_MAIN();
