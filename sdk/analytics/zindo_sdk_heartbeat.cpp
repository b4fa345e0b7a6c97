/*
 * Logs how long the game has run, at widening intervals. StartToSend primes the interval; Beat
 * logs and then schedules itself through ZindoCommon's game-time delays, so later beats come only
 * while Advance is being called.
 */
#include "sdk/analytics/zindo_sdk_heartbeat.h"

#include <cmath>
#include <string>

#include "sdk/analytics/zindo_data.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {
std::unique_ptr<ZindoSDKHeartbeat>& holder() {
    static std::unique_ptr<ZindoSDKHeartbeat> h = std::make_unique<ZindoSDKHeartbeat>();
    return h;
}
}  // namespace

ZindoSDKHeartbeat& ZindoSDKHeartbeat::instance() {
    return *holder();
}

void ZindoSDKHeartbeat::Reset() {
    *holder()->alive = false;
    holder() = std::make_unique<ZindoSDKHeartbeat>();
}

void ZindoSDKHeartbeat::StartToSend() {
    // Beat doubles before it schedules, so starting from half, 10 / 2 = 5, makes the first wait 10
    // s.
    nextInterval = interval / 2;
    Beat();
}

void ZindoSDKHeartbeat::Beat() {
    // Game time is kept in doubles; the tolerance keeps 600 frames of 1/60 s from reading as 9 s.
    auto passTime = static_cast<long long>(std::floor(ZindoCommon::GameTime() + 1e-6));
    ZindoData::instance().Log(HEARTBEAT, ZindoParams{{"passTime", std::to_string(passTime)}});
    nextInterval = nextInterval < maxInterval ? nextInterval * 2 : maxInterval;
    // The delayed action holds a raw this; the weak token lets a beat left over from before Reset
    // end without touching the replaced object.
    std::weak_ptr<bool> token = alive;
    ZindoCommon::DelayRunActionDelay(
        [this, token] {
            if (auto a = token.lock(); a && *a) Beat();
        },
        nextInterval);
}

}  // namespace ZindoNameSpace
