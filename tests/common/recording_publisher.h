#pragma once
// A publisher for game tests: keeps every report, shows a rewarded advert the test finishes by hand and
// answers the login with the reply the test gives.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/publisher.h"

namespace fogtest {

class RecordingPublisher : public fog::Publisher {
  public:
    struct Report {
        std::string evt, datas;
    };

    void report(const std::string& evt, const std::string& datas) override { sent.push_back({evt, datas}); }

    bool rewarded_ready() override { return advert_ready && !showing(); }
    void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) override {
        if (!rewarded_ready()) return;
        on_reward_ = std::move(on_reward);
        on_hidden_ = std::move(on_hidden);
        advert_ready = false;  // a shown advert is used up; the next one loads later
    }
    int daily_cap(fog::RewardedUse use) override {
        return use == fog::RewardedUse::Revival ? revival_cap : free_coin_cap;
    }
    void start_sdk() override { ++sdk_starts; }
    void login(std::function<void(const std::string&)> on_reply) override { on_login_ = std::move(on_reply); }
    void set_uid(const std::string& id) override { uid = id; }

    // The data of every report of `evt`, in order.
    std::vector<std::string> reports(const std::string& evt) const {
        std::vector<std::string> out;
        for (const auto& r : sent)
            if (r.evt == evt) out.push_back(r.datas);
        return out;
    }

    bool showing() const { return static_cast<bool>(on_hidden_); }
    // The viewer watches the showing advert to its end, or closes it early; false when none shows.
    bool finish_advert(bool rewarded) {
        if (!showing()) return false;
        auto reward = std::exchange(on_reward_, nullptr);
        auto hidden = std::exchange(on_hidden_, nullptr);
        if (rewarded && reward) reward();
        hidden();
        return true;
    }

    bool login_asked() const { return static_cast<bool>(on_login_); }
    // The game server's answer to the login; false when no login was asked.
    bool answer_login(const std::string& reply) {
        if (!on_login_) return false;
        std::exchange(on_login_, nullptr)(reply);
        return true;
    }

    std::vector<Report> sent;
    bool advert_ready = false;
    // Far above what a test plays, unless it sets its own.
    int revival_cap = 1000;
    int free_coin_cap = 1000;
    int sdk_starts = 0;
    std::string uid;

  private:
    std::function<void()> on_reward_, on_hidden_;
    std::function<void(const std::string&)> on_login_;
};

}  // namespace fogtest
