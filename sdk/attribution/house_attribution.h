#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ZindoNameSpace {

// What our attribution source reports about the install.
struct HouseAttribution {
    std::string network;
    std::string campaign;
    std::string adgroup;
    std::string creative;
};

// Our stand-in for a mobile attribution SDK. On start it reads the attribution file on a background
// thread and reports each attribution found there through the callback, on that thread. The file holds
// one JSON object {"adid", "network", "campaign", "adgroup", "creative"} or an array of them (reported in
// order, the way an attribution changes); no file or an empty path reports nothing.
class HouseAttributionSource {
  public:
    static constexpr const char* NAME = "house";
    static constexpr const char* PACKAGE = "fogbound-house-attribution-1.0";

    enum class Environment { Sandbox, Production };
    enum class LogLevel { Verbose, Info };

    struct Config {
        std::string appToken;
        Environment environment = Environment::Production;
        LogLevel logLevel = LogLevel::Info;
        std::function<void(const HouseAttribution&)> attributionChanged;
        std::string receiverName;
    };

    explicit HouseAttributionSource(std::string attributionFile);
    ~HouseAttributionSource();  // waits for the reading thread
    HouseAttributionSource(const HouseAttributionSource&) = delete;
    HouseAttributionSource& operator=(const HouseAttributionSource&) = delete;

    // A second start while one runs is ignored.
    void start(Config config);
    bool started() const;
    Config config() const;
    // The device's attribution id; empty until the file has been read. Safe from any thread.
    std::string adid() const;
    // Blocks until the reading thread has reported everything (tests and shutdown).
    void join();

  private:
    void run();

    std::string file;
    mutable std::mutex mutex;
    Config cfg;
    std::string id;
    bool running = false;
    std::thread worker;
};

}  // namespace ZindoNameSpace
