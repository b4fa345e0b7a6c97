#pragma once
#include <cstdint>
#include <memory>

namespace ZindoNameSpace {

// Logs "heartbeat" at once and then after waits of 10, 20, 40, ... seconds of game time; the doubling is
// tested against maxInterval before it is applied, so one wait of 320 s comes before 300 s for ever.
class ZindoSDKHeartbeat {
  public:
    static ZindoSDKHeartbeat& instance();
    static void Reset();

    static constexpr const char* HEARTBEAT = "heartbeat";
    std::int32_t nextInterval = 10;
    std::int32_t interval = 10;
    std::int32_t maxInterval = 300;

    void StartToSend();

  private:
    void Beat();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace ZindoNameSpace
