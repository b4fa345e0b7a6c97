#pragma once
// One game of Fogbound played in-process, headless on the fixed clock, through the operations a player has:
// presses, drags and taps at world positions and the shown screen controls, fed through the script runner.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/core/scene_values.h"
#include "tools/balance/game_run.h"

namespace fog {
class Card;
class GameController;
class Publisher;
}  // namespace fog

namespace balance {

inline constexpr float kFrame = 1.0f / 60.0f;

class Player {
  public:
    // A fresh data folder (no save, no stored tasks or ideas) and a game scene seeded with `seed`. With
    // `adverts` the stand-in advert network always fills, at once. The game reads `settings` as long as it
    // runs: they must outlive the player.
    Player(const RunSettings& settings, std::uint64_t seed, bool adverts);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return *engine_->scene(); }
    fog::GameController& gc();
    std::uint64_t frames_run() const { return frames_; }

    void wait(int frames);
    // Each operation runs to its end; false (with why() set) when the game refused a step.
    bool drag(eng::Vec3 from, eng::Vec3 to, int frames = 8);
    bool stack(fog::Card& card, fog::Card& onto);   // card (and what it carries) onto the top of onto's pile
    bool move_to(fog::Card& card, eng::Vec3 spot);  // card (and what it carries) to a spot on the board
    bool click(const std::string& control);
    bool tap(eng::Vec3 at);  // press and release at a board position
    bool tap_pack();
    bool sell(fog::Card& card);
    bool pay(fog::Card& coins, const std::string& shop_flag);
    bool advert(bool rewarded);
    bool advert_ready() const;
    const std::string& why() const { return why_; }
    // Frames since this player first saw the card.
    std::uint64_t age(const fog::Card& card);
    // Where on the card (from its centre) a press takes this card and no other: the front-most card
    // under a press is the one lifted, and another may lie over this one. None when it is covered all over.
    std::optional<eng::Vec3> grip(const fog::Card& card);

  private:
    bool run(std::vector<app::Step> steps);
    // Drags the card (and what it carries) so it lands at `to`, pressing where a player could take it.
    bool drag_card(fog::Card& card, eng::Vec3 to);
    void frame();
    bool takes(const fog::Card& card, eng::Vec3 at);  // a press at `at` lifts this card

    std::filesystem::path data_dir_;
    std::unique_ptr<eng::Assets> assets_;
    std::unique_ptr<eng::Prefs> prefs_;
    eng::SilentAudio audio_;
    eng::Dispatcher dispatcher_;
    std::unique_ptr<eng::Engine> engine_;
    bool adverts_ = false;
    bool trace_ = false;  // FOGBOUND_BALANCE_TRACE set: every operation is written to standard error
    std::uint64_t frames_ = 0;
    std::string why_;
    std::unique_ptr<fog::Publisher> publisher_;
    std::vector<std::uint64_t> first_seen_;  // by serial
};

}  // namespace balance
