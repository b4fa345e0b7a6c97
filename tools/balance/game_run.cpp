/*
 * Plays one whole game with a named strategy and a seed, and gathers its outcome and a row per day
 * in a GameResult. The main loop looks at the game's state, answers the first screen or phase that
 * applies, and starts over. A Watcher is shown the game on every pass, before any answer is given,
 * and turns what changed into counts, while a PackWatch tells whether a card pack waits to be
 * opened. Only when no notice is up and the day runs does the strategy get to move.
 */
#include "tools/balance/game_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <vector>

#include "engine/assets.h"
#include "game/combat/fog_placement.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/day_steps.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"
#include "tools/balance/board.h"
#include "tools/balance/player.h"
#include "tools/balance/strategy.h"

namespace balance {

namespace {

constexpr int kDecisionFrames = 12;   // frames between two decisions while the day runs
constexpr int kDayEndWait = 60 * 60;  // frames for feeding and the notices after it to finish

bool open(const eng::Ref<eng::GameObject>& notice) {
    return fog::day_steps::notice_open(notice.get());
}

// Everything a game run watches between decisions: new cards by serial, deaths, the day's numbers.
class Watcher {
  public:
    explicit Watcher(GameResult& r) : r_(r) {}

    // Must run on each pass before the game-over test, so that the last death is already put down
    // to a cause. The feeding flag decides that cause: a drop in humans while it is set is hunger,
    // otherwise a fight.
    void look(Player& p, bool feeding) {
        fog::GameController& gc = p.gc();
        for (auto& ref : gc.all_card_list) {
            fog::Card* c = ref.get();
            if (!c || !first_sight(c->game_object().serial())) continue;
            r_.made.insert(c->objectID);
            if (c->flag == 5) day_.food_made += c->food_value;
            if (c->flag == 0) day_.coins_earned += 1;
        }
        // The enemies as enemies_on_board finds them, without its sort: only their sum is kept.
        for (eng::GameObject* root : p.scene().root_objects())
            if (fog::Card* e = root->get<fog::Card>();
                e && e->flag == 3 && !root->destroy_pending() && first_sight(root->serial()))
                day_.enemy_health += e->health;
        int humans = static_cast<int>(gc.human_card_list.size());
        // Compares with the count of the previous look: 3 humans then 2 outside feeding adds one
        // loss. The count starts at 0, so the first villagers to appear are no loss. A
        // first_fight_loss_day of 0 means none yet.
        if (humans < humans_ && !feeding) {
            r_.lost_in_fights += humans_ - humans;
            if (!r_.first_fight_loss_day) r_.first_fight_loss_day = gc.day_num;
        }
        if (humans < humans_) last_cause_ = feeding ? "hunger" : "fight";
        humans_ = humans;
        // A task once done stays done: only a new count is looked up by name.
        size_t done = 0;
        // Counting first keeps the usual pass cheap. The set of names only grows, so an equal size
        // means nothing new was finished.
        for (const auto& [key, state] : gc.task_prefs) done += state >= 2;
        if (done != r_.tasks.size())
            for (const auto& [key, state] : gc.task_prefs)
                if (state >= 2) r_.tasks.insert(key);
    }

    // Closes the current row and starts an empty one. The day is passed in because the
    // controller's day number has already moved on when a day ends normally, but not when the game
    // is lost midway. Serials seen and the human count carry over to the next day.
    void end_day(Player& p, int day, int spent) {
        fog::GameController& gc = p.gc();
        day_.day = day;
        day_.coins_spent = spent;
        day_.cards = gc.had_card_value;
        day_.storage = gc.all_card_value;
        day_.villagers = static_cast<int>(gc.human_card_list.size());
        for (auto& h : gc.human_card_list)
            if (h && h->min_attack_value > 0) ++day_.fighters;
        r_.days.push_back(day_);
        day_ = {};
    }
    DayRow& day() { return day_; }
    const std::string& cause() const { return last_cause_; }

  private:
    // Serials count up from one, so a flag a serial is a set that every card of every look can afford.
    bool first_sight(std::uint64_t serial) {
        // Grows to at least double, so that rising serials do not resize on every card: with 100
        // flags, serial 100 makes 200, while serial 500 makes 501.
        if (serial >= seen_.size()) seen_.resize(std::max<std::size_t>(serial + 1, seen_.size() * 2));
        if (seen_[serial]) return false;
        seen_[serial] = 1;
        return true;
    }

    // Filled in place, so days and tasks noted before an exception stay in the result.
    GameResult& r_;
    std::vector<std::uint8_t> seen_;
    DayRow day_;
    int humans_ = 0;
    // Stands as the cause if the game ends without any look having seen the human count fall.
    std::string last_cause_ = "hunger";
};

// As board_packs(scene) is not empty. The packs among the roots are found again only when the roots
// change; whether each still holds cards is asked every time.
class PackWatch {
  public:
    bool any(const eng::Scene& scene) {
        if (&scene != scene_ || scene.roots_version() != version_) {
            scene_ = &scene;
            version_ = scene.roots_version();
            packs_.clear();
            for (eng::GameObject* root : scene.root_objects())
                if (auto* pack = root->get<fog::CardArray>(); pack && !root->destroy_pending())
                    packs_.emplace_back(pack);
        }
        return std::any_of(packs_.begin(), packs_.end(), [](const eng::Ref<fog::CardArray>& p) {
            return p && !p->game_object().destroy_pending() && !p->empty();
        });
    }

  private:
    // Null until the first call, which therefore always collects the packs.
    const eng::Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
    std::vector<eng::Ref<fog::CardArray>> packs_;
};

// Copies the closing state of the board. It runs once the loop has been left by a break; a game
// ended by an exception skips it and keeps the defaults in these fields.
void finish(GameResult& r, Player& p) {
    r.frames = p.frames_run();
    fog::GameController& gc = p.gc();
    r.villagers = static_cast<int>(gc.human_card_list.size());
    r.cards = gc.had_card_value;
    r.coins = gc.coin_count;
    r.tasks_done = static_cast<int>(r.tasks.size());
}

}  // namespace

std::optional<RunSettings> load_run_settings(const std::string& content_dir, int days, std::string* why) {
    eng::Assets assets(content_dir, ".");
    std::vector<std::string> problems;
    std::optional<fog::SceneValues> values;
    auto tables = fog::load_content(assets, &values, &problems);
    // Any reported problem fails the load, even if the tables could be built. Only the first one
    // is passed on, and why must point to a string.
    if (!tables || !values || !problems.empty()) {
        *why = problems.empty() ? "cannot be read" : problems.front();
        return std::nullopt;
    }
    RunSettings s;
    s.content_dir = content_dir;
    s.values = *values;
    // Held once as shared constant data, so the settings can serve many games without reloading
    // the tables.
    s.content = std::make_shared<const fog::ContentTables>(std::move(*tables));
    s.days = days;
    return s;
}

// The seed goes to both the strategy and the player, so the same settings, name and seed repeat
// the same game. An unknown strategy or an exception gives the end "error" instead of reaching the
// caller.
GameResult play_game(const RunSettings& settings, const std::string& strategy_name, std::uint64_t seed) {
    GameResult r;
    r.seed = seed;
    r.strategy = strategy_name;
    std::unique_ptr<Strategy> strategy = make_strategy(strategy_name, seed);
    if (!strategy) {
        r.end = "error";
        r.detail = "unknown strategy";
        return r;
    }
    try {
        Player p(settings, seed, strategy->watches_adverts());
        const std::vector<Recipe> recipes = read_recipes(p.gc());
        Watcher watch(r);
        // The day's length is in seconds, at 60 frames each. A day of 100 s would be 6000 frames
        // and the stall limit below 4 * 6000 + 2 * 3600 = 31200.
        const int day_frames = static_cast<int>(p.gc().max_load_value * 60);
        // A day that has not ended after this many frames is stuck: no pause lasts that long in a bot's game.
        const std::uint64_t stall = static_cast<std::uint64_t>(day_frames) * 4 + kDayEndWait * 2;
        std::uint64_t day_began = 0;
        int day_seen = 0, spent_before = 0, stock_before_feed = 0;
        // Takes the day's share out of a running total and moves the mark: totals of 10 and then
        // 14 give 10 and 4. A second call for the same day would return 0, so it is called only
        // where a row is closed.
        auto spent_today = [&] {
            int d = strategy->coins_spent - spent_before;
            spent_before = strategy->coins_spent;
            return d;
        };
        bool feeding = false;
        PackWatch packs;

        while (true) {
            fog::GameController& gc = p.gc();
            // Each new day number restarts the stall count, so the limit is per day and not per
            // game.
            if (gc.day_num != day_seen) {
                day_seen = gc.day_num;
                day_began = p.frames_run();
            }
            if (p.frames_run() - day_began > stall) {
                r.end = "stuck";
                r.detail = "day " + std::to_string(gc.day_num) + " made no progress for " +
                           std::to_string(p.frames_run() - day_began) + " frames (day running " +
                           std::to_string(gc.is_day_start) + ", day bar " +
                           std::to_string(gc.Load_bar ? gc.Load_bar->fill_amount() : -1.0f) + ", packs " +
                           std::to_string(fog::board_packs(p.scene()).size()) + ")";
                break;
            }
            watch.look(p, feeding);
            // The lost day still gets its row, under its own number, but days_survived stays at
            // the last day that was closed.
            if (gc.is_gameover) {
                r.end = watch.cause();
                watch.end_day(p, gc.day_num, spent_today());
                break;
            }
            // A press that landed on a screen control: close what it opened, as a player would.
            if (gc.cavans_mask && gc.cavans_mask->active_self()) {
                p.click("Game_Continue");
                continue;
            }
            // A notice that came up over the book takes the presses: it is answered first.
            if (gc.task_page && gc.task_page->active_self() && !fog::day_steps::notice_waiting(gc)) {
                p.click("Click_Task_Hide");
                p.wait(40);
                continue;
            }
            if (open(gc.notice_one_die)) {
                // The prompt says when the day's revivals are used up; a press then shows no advert.
                bool offered = gc.rewarded_left(fog::RewardedUse::Revival) > 0;
                // Each step is tried only if the one before it worked. Whichever fails, the
                // refusal is pressed, so the prompt does not stay unanswered.
                if (!(strategy->watches_adverts() && offered && p.advert_ready() && p.click("Ad_To_Reborn") &&
                      p.advert(true)))
                    p.click("No_Reborn");
                p.wait(2);
                continue;
            }
            if (open(gc.notice_day_end)) {
                // Only the variable's presence is tested, so any value turns the trace on.
                if (std::getenv("FOGBOUND_BALANCE_TRACE")) {
                    std::fprintf(stderr, "day %d ends: food %d/%d, cards %d/%d, coins %d:", gc.day_num - 1,
                                 gc.had_food_value, gc.all_food_value, gc.had_card_value, gc.all_card_value,
                                 gc.coin_count);
                    // Not through read_board: it marks cards as seen, which would change the bot's play.
                    for (auto& ref : gc.all_card_list)
                        if (fog::Card* c = ref.get(); c && !c->parent_card())
                            std::fprintf(stderr, " %s[%zu%s]", gc.Get(c->objectID).c_str(), c->cards.size(),
                                         c->bar_shown() ? " bar" : "");
                    std::map<std::string, int> people;
                    for (auto& h : gc.human_card_list)
                        if (h) ++people[gc.Get(h->objectID)];
                    std::fprintf(stderr, "; people:");
                    for (const auto& [name, n] : people) std::fprintf(stderr, " %s %d", name.c_str(), n);
                    std::fprintf(stderr, "\n");
                }
                // Noted before the press, since feeding lowers the stock: 12 now and 7 afterwards
                // makes 5 eaten.
                stock_before_feed = gc.had_food_value;
                feeding = true;
                p.click("Human_Eat");
                p.wait(2);
                continue;
            }
            // Whichever of these shows first ends the feeding. This has to come before the
            // branches below, because one of them closes the day's row, which must already hold
            // the food eaten. Clearing the flag keeps the figure from being worked out twice.
            if (feeding && !gc.is_day_start &&
                (open(gc.notice_card_beyond) || open(gc.notice_feed_end) || open(gc.notice_blood_moon) ||
                 (gc.text_card_beyond && gc.text_card_beyond->active_self()))) {
                watch.day().food_eaten = std::max(0, stock_before_feed - gc.had_food_value);
                feeding = false;
            }
            if (open(gc.notice_card_beyond)) {
                if (strategy->watches_adverts() && p.advert_ready() && p.click("Ad_Skip_Sell"))
                    p.advert(true);
                else
                    p.click("To_Sell_Card");
                p.wait(2);
                continue;
            }
            if (gc.text_card_beyond && gc.text_card_beyond->active_self() && !gc.is_day_start) {
                // With nothing sold, more frames pass before the next try, 16 in place of 4.
                if (!strategy->sell_down(p)) p.wait(kDecisionFrames);
                p.wait(4);
                continue;
            }
            if (open(gc.notice_feed_end) || open(gc.notice_blood_moon)) {
                // The day number already names the coming day here, so with settings.days at 4 the
                // run ends when it reads 5. The loop is left with the notice still open.
                const int ended = gc.day_num - 1;
                r.days_survived = ended;
                if (ended >= 33 && !gc.human_card_list.empty()) r.blood_moon_beaten = true;
                watch.end_day(p, ended, spent_today());
                if (ended >= settings.days) {
                    r.end = "survived";
                    break;
                }
                p.click(open(gc.notice_feed_end) ? "Click_Day_Load" : "Click_BloodMoon");
                p.wait(2);
                continue;
            }
            // Packs go before the strategy's moves. The empty-board case lets the first pack be
            // opened before any day is running, since that is what starts the first day.
            if ((gc.is_day_start || gc.all_card_list.empty()) && packs.any(p.scene())) {
                p.tap_pack();
                continue;
            }
            if (gc.is_day_start) {
                strategy->act(p, recipes);
                p.wait(kDecisionFrames);
            } else {
                // Frames must pass here too: the stall check counts frames, so a pass without any
                // would never reach it.
                p.wait(kDecisionFrames);
            }
        }
        finish(r, p);
    } catch (const std::exception& e) {
        r.end = "error";
        r.detail = e.what();
    }
    return r;
}

}  // namespace balance
