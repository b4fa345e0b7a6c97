#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/loopback_server.h"
#include "engine/dispatch.h"
#include "engine/http.h"
#include "engine/prefs.h"
#include "sdk/gameserver/vl_game.h"

namespace test {

inline const nlohmann::json& net_vectors() {
    static const nlohmann::json v = [] {
        std::ifstream in(std::string(FOGBOUND_TEST_DATA) + "/net_vectors.json");
        return nlohmann::json::parse(in);
    }();
    return v;
}

// Secrets of the tests: the local and server keys are those of the independently computed vectors.
inline const std::string kSecret = "SigningSecretForTests024";
inline const std::string kLocalKey = "TestLocalKey0016";
inline const std::string kServerKey = "ServerKeyTest016";

// A client attached to a real HTTP client, stored settings in a temporary folder and a frame clock that
// the test steps by 1/60 s.
class ClientFixture : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    eng::Dispatcher dispatcher;
    std::unique_ptr<eng::Http> http;
    std::unique_ptr<eng::Prefs> prefs;
    double now = 0;
    int frames = 0;
    Vorlin::VlGame vl;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fogbound_vl_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        http = std::make_unique<eng::Http>(dispatcher);
        prefs = std::make_unique<eng::Prefs>((dir / "prefs.sqlite").string());
        vl.configure(kSecret, kLocalKey, kServerKey, "");
        vl.attach(http.get(), prefs.get(), &dispatcher, [this] { return now; });
    }
    void TearDown() override {
        vl.detach();
        http.reset();
        prefs.reset();
        std::filesystem::remove_all(dir);
    }

    void step() {
        now += 1.0 / 60.0;
        ++frames;
        dispatcher.run_pending();
    }
    // Steps frames (1/60 s of frame time each) until pred holds.
    bool run_until(const std::function<bool()>& pred, int max_frames) {
        for (int i = 0; i < max_frames && !pred(); ++i) step();
        return pred();
    }
    // Waits for the network without moving the frame clock, so no frame-time time-out can fire meanwhile;
    // bounded in wall time.
    bool settle(const std::function<bool()>& pred) {
        return test::pump_until(dispatcher, pred, std::chrono::seconds(10));
    }
    void run_seconds(double s) {
        double end = now + s;
        while (now + 1e-9 < end) step();
    }
    // Drives a resumable request the way the frame loop does, one resume per frame.
    bool drive(eng::Routine r) {
        auto h = r.release();
        h.resume();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!h.done() && std::chrono::steady_clock::now() < end) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            h.resume();
        }
        bool done = h.done();
        h.destroy();
        return done;
    }
};

}  // namespace test
