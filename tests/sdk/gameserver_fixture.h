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
    // Steps frames until pred holds; between frames it gives the network a moment of wall time.
    bool run_until(const std::function<bool()>& pred, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (pred()) return true;
            step();
            if (!pred()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    void run_seconds(double s) {
        double end = now + s;
        while (now + 1e-9 < end) step();
    }
    // Drives a resumable request the way the frame loop does.
    bool drive(eng::Routine r, int max_frames = 600) {
        auto h = r.release();
        h.resume();
        for (int i = 0; i < max_frames && !h.done(); ++i) {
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
