#include "tools/balance/player.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/script_targets.h"
#include "app/sdk_publisher.h"
#include "engine/camera.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/publisher.h"
#include "game/scenes/game_scene.h"
#include "sdk/ads/house_ads.h"
#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_common.h"

namespace balance {

namespace {

// Where a player takes a card: its title strip, which the cards above leave uncovered.
constexpr eng::Vec3 kGrip{0, 0.6f, 0};

// Offline but for the rewarded advert, which the stand-in network serves when the strategy watches them.
class BotPublisher : public fog::Publisher {
  public:
    explicit BotPublisher(bool adverts) : adverts_(adverts) {}
    void report(const std::string&, const std::string&) override {}
    bool rewarded_ready() override {
        return adverts_ && ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady();
    }
    void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) override {
        ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.ShowRewardedAd(std::move(on_reward),
                                                                                   std::move(on_hidden));
    }
    // The stand-in network's own caps, as the game has them.
    int daily_cap(fog::RewardedUse use) override {
        return app::daily_cap_of(ZindoNameSpace::HouseAds::instance().settings(), use);
    }
    void start_sdk() override {}
    void login(std::function<void(const std::string&)>) override {}
    void set_uid(const std::string&) override {}

  private:
    bool adverts_;
};

app::Step step(app::Step::Kind kind) {
    app::Step s;
    s.kind = kind;
    return s;
}

}  // namespace

Player::Player(const RunSettings& run, std::uint64_t seed, bool adverts)
    : adverts_(adverts), trace_(std::getenv("FOGBOUND_BALANCE_TRACE") != nullptr) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fogbound-balance-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a data folder under " + tmpl);
    data_dir_ = tmpl;
    assets_ = std::make_unique<eng::Assets>(run.content_dir, data_dir_.string());
    prefs_ = std::make_unique<eng::Prefs>((data_dir_ / "prefs.sqlite").string());
    eng::Services s;
    s.assets = assets_.get();
    s.prefs = prefs_.get();
    s.audio = &audio_;
    s.dispatcher = &dispatcher_;
    engine_ = std::make_unique<eng::Engine>(s, seed);

    using namespace ZindoNameSpace;
    ZindoMaxManager::Reset();
    ZindoCommon::Reset();
    HouseAds::Reset();
    if (adverts_) {
        HouseAdsSettings settings;
        settings.fill = 1;
        settings.latencySeconds = 0;
        settings.failRate = 0;
        settings.countdownSeconds = 1;
        settings.seed = seed;
        if (run.daily_revivals >= 0) settings.dailyRevivals = run.daily_revivals;
        if (run.daily_free_coins >= 0) settings.dailyFreeCoins = run.daily_free_coins;
        HouseAds::instance().configure(settings);
        HouseAds::instance().initialize_sdk();
        for (int i = 0; i < 3; ++i)
            ZindoCommon::Advance(kFrame);  // the network answers its start a step later
        ZindoMaxManager::instance().zindoRewardedAd.InitializeRewardedAds("balance_reward");
    }
    publisher_ = std::make_unique<BotPublisher>(adverts_);
    fog::SceneOptions options;
    options.publisher = publisher_.get();
    options.content = run.content.get();
    fog::register_scenes(*engine_, run.values, options);
    engine_->load_scene_now("Game");
    wait(2);
}

Player::~Player() {
    engine_.reset();
    prefs_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
    ZindoNameSpace::ZindoMaxManager::Reset();
    ZindoNameSpace::ZindoCommon::Reset();
    ZindoNameSpace::HouseAds::Reset();
}

fog::GameController& Player::gc() {
    if (!fog::GameController::instance) throw std::runtime_error("the game scene has no controller");
    return *fog::GameController::instance;
}

void Player::frame() {
    if (adverts_) ZindoNameSpace::ZindoCommon::Advance(kFrame);
    engine_->frame(kFrame);
    ++frames_;
}

void Player::wait(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

bool Player::run(std::vector<app::Step> steps) {
    if (trace_)
        for (const app::Step& st : steps)
            std::fprintf(stderr, "[frame %llu day %d] step %d %s (%.2f,%.2f)->(%.2f,%.2f)\n",
                         static_cast<unsigned long long>(frames_), gc().day_num, static_cast<int>(st.kind),
                         st.text.c_str(), st.a.x, st.a.y, st.b.x, st.b.y);
    app::Script script;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].index = static_cast<int>(i);
        script.steps.push_back(std::move(steps[i]));
    }
    app::ScriptHooks hooks;
    hooks.advert = [](bool rewarded) {
        return ZindoNameSpace::HouseAds::instance().finish_current(rewarded);
    };
    app::ScriptRunner runner(std::move(script), hooks);
    // A step never takes longer than a few hundred frames; the cap only guards a runner that never ends.
    for (int i = 0; i < 100000 && runner.before_frame(*engine_); ++i) frame();
    why_ = runner.error();
    return why_.empty();
}

bool Player::drag(eng::Vec3 from, eng::Vec3 to, int frames) {
    app::Step s = step(app::Step::Kind::Drag);
    s.a = {from.x, from.y};
    s.b = {to.x, to.y};
    s.count = frames;
    return run({s});
}

namespace {

// The title strip first, as a player takes a card; a card at the board's top edge can have its strip
// under the shop strip or a screen control, and then its middle or its foot is what a player presses.
constexpr eng::Vec3 kGrips[] = {kGrip, {0, 0, 0}, {0, -0.4f, 0}};

}  // namespace

bool Player::takes(const fog::Card& card, eng::Vec3 at) {
    eng::Camera* cam = scene().main_camera();
    eng::GameObject* hit = scene().pointer_target(cam ? cam->world_to_screen(at) : at.xy());
    return hit && hit->get<fog::Card>() == &card;
}

std::optional<eng::Vec3> Player::grip(const fog::Card& card) {
    const eng::Vec3 at = card.transform().position();
    for (const eng::Vec3& g : kGrips)
        if (takes(card, at + g)) return g;
    // Half covered (a card pushed over it, at the board's edge): any part still in view will do.
    for (float y : {0.68f, 0.45f, 0.25f, -0.2f, -0.6f})
        for (float x : {0.0f, -0.4f, 0.4f})
            if (takes(card, at + eng::Vec3{x, y, 0})) return eng::Vec3{x, y, 0};
    return std::nullopt;
}

bool Player::drag_card(fog::Card& card, eng::Vec3 to) {
    eng::Ref<fog::Card> held(&card);
    const eng::Vec3 from = card.transform().position();
    // A press where another card lies over this one would carry that card off instead (a storage
    // building sold in its place).
    std::optional<eng::Vec3> first = grip(card);
    if (!first) {
        why_ = "the card is covered";
        return false;
    }
    std::vector<eng::Vec3> grips = {*first};
    for (const eng::Vec3& g : kGrips)
        if (g != *first && takes(card, from + g)) grips.push_back(g);
    for (size_t i = 0; i < grips.size(); ++i) {
        // A retry takes the card only where the press still lands on it: the first drag may have moved
        // the cards around it.
        if (i > 0 && (!held || !takes(*held, from + grips[i]))) continue;
        if (!drag(from + grips[i], to + grips[i])) return false;
        if (!held || held->game_object().destroy_pending() ||
            eng::distance(held->transform().position(), from) > 0.01f)
            return true;
    }
    return true;  // it stays where it is, as a refused stack leaves it
}

bool Player::stack(fog::Card& card, fog::Card& onto) {
    return drag_card(card, fog::Card::Find_Child(onto.transform()).position());
}

bool Player::move_to(fog::Card& card, eng::Vec3 spot) {
    return drag_card(card, spot);
}

bool Player::click(const std::string& control) {
    app::Step s = step(app::Step::Kind::Click);
    s.text = control;
    return run({s});
}

bool Player::tap(eng::Vec3 at) {
    app::Step s = step(app::Step::Kind::Tap);
    s.a = {at.x, at.y};
    return run({s});
}

bool Player::tap_pack() {
    app::Step s = step(app::Step::Kind::TapPack);
    s.count = 1;
    return run({s});
}

bool Player::sell(fog::Card& card) {
    std::optional<eng::Vec3> area = app::sell_area_position(scene());
    if (!area) {
        why_ = "no sell area";
        return false;
    }
    return drag_card(card, *area);
}

bool Player::pay(fog::Card& coins, const std::string& shop_flag) {
    std::optional<eng::Vec3> shop = app::shop_position(scene(), shop_flag);
    if (!shop) {
        why_ = "no shop button " + shop_flag;
        return false;
    }
    return drag_card(coins, *shop);
}

bool Player::advert(bool rewarded) {
    app::Step s = step(app::Step::Kind::Advert);
    s.text = rewarded ? "reward" : "close";
    bool ok = run({s});
    wait(3);  // the advert's actions land on the main thread a frame later
    return ok;
}

std::uint64_t Player::age(const fog::Card& card) {
    // Serials count up from one: a slot a serial, one past the frame it was first seen (0: not yet).
    const std::uint64_t serial = card.game_object().serial();
    if (serial >= first_seen_.size())
        first_seen_.resize(std::max<std::size_t>(serial + 1, first_seen_.size() * 2));
    std::uint64_t& seen = first_seen_[serial];
    if (!seen) seen = frames_ + 1;
    return frames_ + 1 - seen;
}

bool Player::advert_ready() const {
    return adverts_ && ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady();
}

}  // namespace balance
