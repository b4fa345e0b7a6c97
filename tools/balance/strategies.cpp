#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "game/board/recipe_book.h"
#include "game/combat/fog_placement.h"
#include "game/core/board_limits.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/day_steps.h"
#include "game/progress/buy_btn.h"
#include "game/progress/progress_lookup.h"
#include "game/progress/task_window.h"
#include "tools/balance/player.h"
#include "tools/balance/strategy.h"

namespace balance {

namespace {

constexpr const char* kCampfire = "70010000000011";
constexpr const char* kVillager = "10050111505102";
constexpr const char* kChild = "10010000000001";
constexpr const char* kWarrior = "10080222507103";
constexpr const char* kKnight = "10120223508111";
constexpr const char* kWorkbench = "60050000000008";
constexpr const char* kHouse = "60040800000003";
constexpr const char* kShed = "60031000000002";
constexpr const char* kForge = "60050000000007";
constexpr const char* kWarehouse = "60084000000009";
constexpr const char* kLibrary = "60050000000013";
constexpr const char* kOldRuins = "80000000000001";
constexpr const char* kScout = "10060111306104";
constexpr const char* kSpellbook = "73050000000017";
constexpr const char* kGarden = "60050000000006";
constexpr const char* kPickaxe = "74030000000016";
constexpr const char* kIronBar = "71030000000013";
constexpr const char* kIronSword = "71040000000014";
constexpr size_t kPileCap = fog::kMaxStackHeight;

int food_of(const std::string& id) {
    return std::atoi(id.substr(4, 2).c_str());
}
int storage_of(const std::string& id) {
    return std::atoi(id.substr(4, 2).c_str());
}
// Digits 7 and 8: the least and the most of a blow.
int attack_of(const std::string& id) {
    return (id[6] - '0') + (id[7] - '0');
}
// A card that serves more than once (tools, places, buildings, the campfire) is wanted once, however
// many of its products are.
bool serves_again(const std::string& id) {
    return id.size() > 1 && id[1] != '1';
}

int count_id(const Board& b, const std::string& id) {
    return b.count(id);
}

bool in_recipe_food(const Recipe& r) {
    for (const auto& [id, chance] : r.results)
        if (kind_of(id) == 5) return true;
    return false;
}

bool takes_humans(const Recipe& r) {
    return r.mode == 1 || r.mode == 3;
}

// A sensible player, shaped by what it values: keeps food ahead of the mouths, works toward the buildings,
// people and fighters it has set itself as goals, makes the recipe worth most per second with the cards
// at hand, keeps its coins in one pile and spends them on packs, claims what the task book owes it and
// sells what it has too much of.
class Planner : public Strategy {
  public:
    bool act(Player& p, const std::vector<Recipe>& recipes) override {
        fog::GameController& gc = p.gc();
        if (gc.day_num != day_) {
            day_ = gc.day_num;
            tries_.clear();
        }
        if (claims && claim_rewards(p)) return true;
        Board b = read_board(p);
        if (std::getenv("FOGBOUND_BALANCE_TRACE")) {
            std::fprintf(stderr, "act day %d: free", gc.day_num);
            for (fog::Card* c : b.free) std::fprintf(stderr, " %s", c->objectID.c_str());
            std::fprintf(stderr, " enemies %zu piles %zu\n", b.enemies.size(), b.coin_piles.size());
            for (fog::Card* h : b.humans) {
                fog::Card* below = h->parent_card();
                auto at = h->transform().position();
                std::fprintf(stderr, "  %s at (%.2f,%.2f) on %s, carries %zu, held %d, fighting %d\n",
                             gc.Get(h->objectID).c_str(), at.x, at.y, below ? below->objectID.c_str() : "-",
                             h->cards.size(), h->isClick, h->fight_target ? 1 : 0);
            }
        }
        plan(b, gc, recipes);
        if (std::getenv("FOGBOUND_BALANCE_TRACE")) {
            std::fprintf(stderr, "  wants");
            for (const auto& [id, n] : wants_) std::fprintf(stderr, " %s %d", gc.Get(id).c_str(), n);
            std::fprintf(stderr, "\n");
        }
        if (fight(p, b)) return true;
        if (buy(p, b)) return true;
        if (merge_coins(p, b)) return true;
        if (gather_fighters(p, b)) return true;
        if (tidy(p, b)) return true;
        if (recall_for_food(p, b, recipes)) return true;
        if (rest_from_food(p, b)) return true;
        if (work(p, b, recipes)) return true;
        if (sell_surplus(p, b)) return true;
        // Nothing to work on: the cheapest pack brings something.
        return buy(p, b, cheapest_pack());
    }

  protected:
    // What the player sets out to have, in order: (card id, how many).
    virtual std::vector<std::pair<std::string, int>> goals(const Board& b, fog::GameController& gc) const {
        std::vector<std::pair<std::string, int>> g = {{kCampfire, 1}};
        if (gc.day_num >= 2) g.push_back({kWorkbench, 1});
        if (b.humans.size() >= 2) g.push_back({kHouse, 1});
        // Every person takes room too: storage grows ahead of the people.
        if (gc.had_card_value + 6 >= gc.all_card_value) g.push_back({kShed, count_id(b, kShed) + 1});
        const int fighters = fighters_wanted(b, gc);
        if (fighters > 0) g.push_back({kWarrior, fighters});
        const int knights = knights_wanted(b, gc);
        if (knights > 0) {
            g.push_back({kForge, 1});
            g.push_back({kPickaxe, 1});
            g.push_back({kKnight, knights});
        }
        if (gc.day_num >= 10) g.push_back({kGarden, 1});
        return g;
    }
    // Buildings it goes for besides, planned after the goals. Their plans leave out every recipe that needs
    // a card the plan is for; the goals' plans do not (wood for the axe that cuts the wood is wanted too).
    virtual std::vector<std::pair<std::string, int>> side_goals(const Board&, fog::GameController&) const {
        return {};
    }
    // Warriors and knights together, by the day.
    virtual int fighters_wanted(const Board& b, fog::GameController& gc) const {
        if (gc.day_num < 5) return 0;
        return std::min(static_cast<int>(b.humans.size()) / 3, 1 + gc.day_num / 6);
    }
    virtual int knights_wanted(const Board&, fog::GameController& gc) const {
        return gc.day_num >= 16 ? 2 : 0;
    }
    // The people it wants by the day: each more mouth needs more food work.
    virtual int population_wanted(fog::GameController& gc) const { return std::min(12, 3 + gc.day_num / 2); }
    // Days of food in stock past which making more is worth nothing.
    virtual int food_days(fog::GameController&) const { return 4; }

    // What a card is worth to this player now; food and storage grow dear as they run short, and what a
    // goal needs is worth the goal.
    virtual double value(const std::string& id, const Board& b, fog::GameController& gc) const {
        const int need = std::max(1, gc.all_food_value);
        const double food_short = gc.had_food_value < 2 * need               ? 3.0
                                  : gc.had_food_value < 3 * need             ? 1.0
                                  : gc.had_food_value < food_days(gc) * need ? 0.2
                                                                             : 0.0;
        const double room_short = gc.had_card_value + 3 >= gc.all_card_value ? 2.0 : 0.3;
        const double wanted = wants_.count(id) ? goal_weight : 0.0;
        switch (kind_of(id)) {
            case 0:
                return coin_weight;
            case 1: {
                if (id == kChild) {
                    // A child is a mouth to come: worth it while the food keeps ahead.
                    const bool fed = gc.had_food_value >= 2 * need + 2;
                    return static_cast<int>(b.humans.size()) < population_wanted(gc) && fed ? grow_weight
                                                                                            : 0.2;
                }
                return 4.0 + fighter_weight * attack_of(id) + wanted;
            }
            case 2:
                return -3;
            case 3:
                return -10;
            case 5:
                return food_weight * food_short * food_of(id);
            case 6:
                return 1.0 + room_short * storage_of(id) * 0.3 + (count_id(b, id) > 0 ? -1.5 : 1.0) + wanted;
            case 8:
                return count_id(b, id) > 0 ? 0.5 : 6.0;
            case 9:
                return 0.3;
            default:
                return (count_id(b, id) >= 3 ? 0.05 : 0.6) + wanted;
        }
    }
    virtual bool allowed(const Recipe&) const { return true; }
    // Fighters kept in piles of their kind, so that one drop sends them all into a fight.
    virtual bool gather_fighters(Player&, const Board&) { return false; }
    bool wanted(const std::string& id) const { return wants_.count(id) > 0; }
    virtual bool wants_pack(const Board&, fog::GameController&) const { return true; }
    virtual std::string shop_for(const Board& b, fog::GameController& gc) const {
        int places = 0;
        for (fog::Card* c : b.roots) places += c->flag == 8;
        if (places == 0) return "2";
        if (static_cast<int>(b.humans.size()) < 2 + gc.day_num / 4) return "3";
        // Places take no storage but crowd the board: a few, worked by everyone, are enough.
        return gc.day_num % 2 || places >= 2 + static_cast<int>(b.humans.size()) / 3 ? "1" : "2";
    }

    double food_weight = 1.0;
    double coin_weight = 0.8;
    double fighter_weight = 0.3;
    double goal_weight = 3.0;
    double grow_weight = 8.0;
    bool buys = true;
    bool claims = true;
    bool plans = true;
    double sell_below = 0.3;  // loose cards worth less than this to the player go to the sell area
    bool keeps_sources = false;

    // What the goals still lack, down to the raw materials: each missing card by the recipe that makes it
    // most surely and soonest.
    void plan(const Board& b, fog::GameController& gc, const std::vector<Recipe>& recipes) {
        wants_.clear();
        if (!plans) return;
        std::vector<std::string> path;
        for (const auto& [id, n] : goals(b, gc)) want(id, n, b, recipes, path, false);
        for (const auto& [id, n] : side_goals(b, gc)) want(id, n, b, recipes, path, true);
    }
    // `path` holds the cards this one is wanted for, the goal first. With `no_circles` a recipe that needs
    // one of them is left out: the library's spellbook cannot come from the library.
    void want(const std::string& id, int n, const Board& b, const std::vector<Recipe>& recipes,
              std::vector<std::string>& path, bool no_circles) {
        const int missing = n - count_id(b, id);
        if (missing <= 0 || path.size() > 6) return;
        wants_[id] += missing;
        const Recipe* best = nullptr;
        double best_rate = 0;
        for (const Recipe& r : recipes) {
            if (!allowed(r)) continue;
            double chance = 0;
            for (const auto& [res, c] : r.results) chance += res == id ? c : 0.0;
            bool loops = std::find(r.ids.begin(), r.ids.end(), id) != r.ids.end();
            if (no_circles)
                for (const std::string& up : path)
                    loops |= std::find(r.ids.begin(), r.ids.end(), up) != r.ids.end();
            if (chance <= 0 || loops) continue;
            // A recipe that needs a place the board lacks is a long way round.
            bool reachable = true;
            for (const std::string& ing : r.ids)
                if (kind_of(ing) == 8 && count_id(b, ing) == 0) reachable = false;
            double rate = chance / std::max(1, r.seconds) * (reachable ? 1.0 : 0.1);
            if (rate > best_rate) {
                best_rate = rate;
                best = &r;
            }
        }
        if (!best) return;
        std::map<std::string, int> parts;
        for (const std::string& ing : best->ids)
            if (kind_of(ing) != 1) ++parts[ing];
        path.push_back(id);
        for (const auto& [ing, m] : parts)
            want(ing, serves_again(ing) ? 1 : m * missing, b, recipes, path, no_circles);
        path.pop_back();
    }

    // Opens the task book, claims every reward that waits and closes it again.
    bool claim_rewards(Player& p) {
        fog::GameController& gc = p.gc();
        std::vector<std::string> waiting;
        for (const std::string& key : gc.task_list)
            if (gc.task_prefs[key] == 2 && !unclaimable_.count(key)) waiting.push_back(key);
        if (waiting.empty() || !p.click("Click_Task_Show")) return false;
        p.wait(20);
        for (const std::string& key : waiting) {
            // A death prompt over the book takes the presses; the rewards wait for the next look.
            if (fog::day_steps::notice_waiting(gc)) break;
            fog::TaskWindow* w = fog::TaskWindow::instance;
            bool claimed = false;
            if (w && p.click(key)) {
                p.wait(10);
                if (w->task_id == key && w->get_btn && w->get_btn->active_self() &&
                    p.click("Click_Get_Rewards")) {
                    p.wait(10);
                    claimed = gc.task_prefs[key] == 3;
                }
            }
            if (!claimed && !fog::day_steps::notice_waiting(gc)) unclaimable_.insert(key);
        }
        p.click("Click_Task_Hide");
        p.wait(40);
        return true;
    }

    // The same move tried again and again without effect is given up for the day.
    bool fresh(const std::string& key) { return ++tries_[key] <= 4; }

    // Enemies first; else a wild animal, which takes room on the board that nothing but a fight frees.
    virtual bool fight(Player& p, const Board& b) {
        fog::Card* target = nullptr;
        for (fog::Card* e : b.enemies)
            if (!target || e->health < target->health) target = e;
        if (!target)
            for (fog::Card* c : b.roots)
                if (c->flag == 2 && !c->fight_target && p.age(*c) > 60 &&
                    (!target || c->health < target->health))
                    target = c;
        if (!target) return false;
        fog::Card* best = nullptr;
        int strength = 0;
        for (fog::Card* h : b.free)
            if (is_human(*h) && h->min_attack_value > 0) {
                strength += h->health;
                if (!best || h->max_attack_value > best->max_attack_value) best = h;
            }
        if (!best) return false;
        // A wild animal only waits: it is taken on with clearly more health than it has, counting the
        // fighters already at it.
        if (target->flag == 2) {
            for (fog::Card* h : b.humans)
                if (h->fight_target.get() == &target->game_object()) strength += h->health;
            if (strength * 2 < target->health * 3) return false;
        }
        return p.stack(*best, *target);
    }

    // `only` names the one pack to buy (with room for what it brings); empty, the pack the player wants.
    bool buy(Player& p, const Board& b, const std::string& only = {}) {
        fog::GameController& gc = p.gc();
        if (!buys || b.coin_piles.empty() || (only.empty() && !wants_pack(b, gc))) return false;
        if (!only.empty() && gc.had_card_value + 3 > gc.all_card_value) return false;
        const std::string wanted = only.empty() ? shop_for(b, gc) : only;
        const std::vector<fog::Buy_Btn*> shop = fog::shop_buttons(p.scene());
        auto cost_of = [&](const std::string& f) {
            for (fog::Buy_Btn* btn : shop)
                if (btn->flag == f) return btn->cost_value;
            return 0;
        };
        fog::Card* pile = b.coin_piles.front();
        const int have = static_cast<int>(pile->cards.size());
        // Short of the pack it wants and with nothing left to work: the cheapest pack keeps it busy.
        bool idle = std::none_of(b.free.begin(), b.free.end(),
                                 [](fog::Card* c) { return c->flag == 4 || c->flag == 8; });
        // Chosen by reference, never assigned from a literal: gcc 12 at -O2 reads that assignment as an
        // overlapping copy (-Wrestrict).
        const std::string& flag = cost_of(wanted) > have && idle ? cheapest_pack() : wanted;
        int cost = cost_of(flag);
        if (cost <= 0 || have < cost) return false;
        coins_spent += cost;
        return p.pay(*pile, flag);
    }
    static const std::string& cheapest_pack() {
        static const std::string flag = "1";
        return flag;
    }

    bool merge_coins(Player& p, const Board& b) {
        if (b.coin_piles.size() < 2) return false;
        fog::Card* big = b.coin_piles[0];
        fog::Card* small = b.coin_piles.back();
        if (big->cards.size() + small->cards.size() > kPileCap) return false;
        return p.stack(*small, *big);
    }

    // Takes the person working on top of a running job off it, for the first job whose yield is food (or is
    // not), at most a few times a day per person and reason.
    bool take_worker_off(Player& p, const Board& b, bool food_jobs, const std::string& reason) {
        fog::GameController& gc = p.gc();
        for (fog::Card* r : b.roots) {
            if (r->cards.size() < 2 || !r->bar_shown() || r->fight_target) continue;
            fog::Card* top = r->cards.back().get();
            if (!top || !is_human(*top)) continue;
            int i = fog::find_recipe(gc, r->cards_id);
            if (i < 0) continue;
            fog::RecipeValue v = fog::parse_recipe_value(gc.get_list[static_cast<size_t>(i)]);
            bool food = std::any_of(v.results.begin(), v.results.end(),
                                    [](const auto& x) { return kind_of(x.first) == 5; });
            if (food == food_jobs && fresh(reason + std::to_string(top->game_object().serial())))
                return p.move_to(*top, spot_near(p, *r));
        }
        return false;
    }

    // Short of food, a worker on a job that yields none comes off it when a food job is waiting for it.
    bool recall_for_food(Player& p, const Board& b, const std::vector<Recipe>& recipes) {
        fog::GameController& gc = p.gc();
        if (food_weight <= 0 || gc.had_food_value >= 2 * std::max(1, gc.all_food_value)) return false;
        bool waiting = false;
        for (const Recipe& r : recipes) {
            if (!in_recipe_food(r) || !allowed(r)) continue;
            bool ok = true;
            for (const std::string& id : r.ids) {
                if (kind_of(id) == 1) continue;
                ok &= std::any_of(b.free.begin(), b.free.end(),
                                  [&](fog::Card* c) { return c->objectID == id; });
            }
            waiting |= ok;
        }
        if (!waiting) return false;
        return take_worker_off(p, b, false, "recall ");
    }

    // With days of food in stock, a worker on a food job comes off it for other work.
    bool rest_from_food(Player& p, const Board& b) {
        fog::GameController& gc = p.gc();
        if (gc.had_food_value < food_days(gc) * std::max(1, gc.all_food_value)) return false;
        return take_worker_off(p, b, true, "rest ");
    }

    // A stack that makes nothing (a drop that missed, a recipe that ran out) gives its top card back.
    bool tidy(Player& p, const Board& b) {
        for (fog::Card* r : b.roots) {
            if (r->cards.size() < 2 || r->bar_shown() || r->is_same || r->fight_target || p.age(*r) < 60)
                continue;
            fog::Card* top = r->cards.back().get();
            if (top && !top->fight_target && fresh("tidy " + std::to_string(top->game_object().serial())))
                return p.move_to(*top, spot_near(p, *r));
        }
        return false;
    }

    // The nearest spot of the board where a card put down lands on nothing: clear of every root and of
    // the cards hanging below it, `c`'s own pile too, since the card put down comes off it.
    eng::Vec3 spot_near(Player& p, fog::Card& c) {
        fog::GameController& gc = p.gc();
        const eng::Vec3 at = c.transform().position();
        std::vector<std::pair<eng::Vec3, float>> taken;  // a root's position and how far its pile hangs
        for (auto& ref : gc.all_card_list)
            if (fog::Card* r = ref.get(); r && !r->parent_card())
                taken.push_back({r->transform().position(), 0.3f * static_cast<float>(r->cards.size() - 1)});
        for (fog::Card* e : fog::enemies_on_board(gc.scene()))
            taken.push_back({e->transform().position(), 0});
        eng::Vec3 best{std::clamp(at.x + (at.x > 0 ? -2.2f : 2.2f), gc.min_x, gc.max_x),
                       std::clamp(at.y, gc.min_y + 0.5f, gc.max_y - 0.5f), 0};
        float best_d = 1e9f;
        for (float x = gc.min_x + 0.6f; x <= gc.max_x - 0.6f; x += 0.5f)
            for (float y = gc.min_y + 0.8f; y <= gc.max_y - 0.2f; y += 0.5f) {
                bool clear = std::all_of(taken.begin(), taken.end(), [&](const auto& t) {
                    return std::abs(t.first.x - x) > 1.3f || y > t.first.y + 1.7f ||
                           y < t.first.y - t.second - 1.7f;
                });
                float d = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
                if (clear && d > 1.0f && d < best_d) {
                    best_d = d;
                    best = {x, y, 0};
                }
            }
        return best;
    }

    // Where each copy of an ingredient comes from: a free card of its own, or the top of an idle pile of
    // that id (the whole pile counts, a card at a time).
    struct Take {
        fog::Card* card = nullptr;  // a lone free card
        fog::Card* pile = nullptr;  // or the pile whose top it is
    };
    static bool gather(const Board& b, const Recipe& r, std::vector<Take>& out) {
        std::map<const fog::Card*, int> left;
        for (fog::Card* pile : b.piles) left[pile] = static_cast<int>(pile->cards.size());
        std::vector<const fog::Card*> used;
        out.clear();
        for (const std::string& id : r.ids) {
            Take t;
            for (fog::Card* c : b.free)
                if (c->objectID == id && !c->parent_card() &&
                    std::find(used.begin(), used.end(), c) == used.end()) {
                    t.card = c;
                    used.push_back(c);
                    break;
                }
            if (!t.card)
                for (fog::Card* pile : b.piles)
                    if (pile->objectID == id && left[pile] > 0) {
                        --left[pile];
                        t.pile = pile;
                        break;
                    }
            if (!t.card && !t.pile) return false;
            out.push_back(t);
        }
        return true;
    }

    // The best recipe the free cards can make, built card by card: the place (or the first thing that
    // stays) at the bottom, the workers last so that no part of the stack starts a recipe of its own.
    bool work(Player& p, const Board& b, const std::vector<Recipe>& recipes) {
        fog::GameController& gc = p.gc();
        double best_score = 0;
        std::vector<Take> best;
        const Recipe* chosen = nullptr;
        std::vector<Take> takes;
        for (const Recipe& r : recipes) {
            if (!allowed(r) || !spares_workers(r, b, gc) || !gather(b, r, takes)) continue;
            double v = 0;
            for (const auto& [id, chance] : r.results) v += chance * value(id, b, gc);
            if (takes_humans(r))
                for (const std::string& id : r.ids)
                    if (kind_of(id) == 1 && id != kChild) v -= value(id, b, gc);
            double score = v / std::max(1, r.seconds);
            if (score > best_score && !failed(r)) {
                best_score = score;
                best = takes;
                chosen = &r;
            }
        }
        if (best.size() < 2 || !chosen) return false;
        auto id_of = [](const Take& t) { return t.card ? t.card->objectID : t.pile->objectID; };
        auto rank = [&](const Take& t) {
            const std::string id = id_of(t);
            return kind_of(id) == 8 ? 0 : kind_of(id) == 1 ? 3 : t.card ? 1 : 2;
        };
        std::stable_sort(best.begin(), best.end(),
                         [&](const Take& x, const Take& y) { return rank(x) < rank(y); });
        auto top_of = [](const Take& t) { return t.card ? t.card : t.pile->cards.back().get(); };
        fog::Card* root = top_of(best[0]);
        if (!root) return false;
        if (best[0].pile) {
            // All of it sits in piles: the first card comes off its pile to carry the others.
            if (!p.move_to(*root, spot_near(p, *best[0].pile))) return false;
            p.wait(6);
            // Still on its pile, the others would land on the whole pile, which makes nothing.
            if (root->parent_card()) {
                ++tries_[work_key(*chosen)];
                return true;
            }
        }
        bool built = true;
        for (size_t k = 1; k < best.size() && built; ++k) {
            fog::Card* c = top_of(best[k]);
            built = c && c != root && p.stack(*c, *root);
            p.wait(6);
        }
        if (!built || !root->bar_shown()) ++tries_[work_key(*chosen)];
        return true;
    }
    // Only villagers work: one is turned into something else only for a goal, and never below the
    // workers the village needs.
    bool spares_workers(const Recipe& r, const Board& b, fog::GameController& gc) const {
        if (!takes_humans(r) || std::find(r.ids.begin(), r.ids.end(), kVillager) == r.ids.end()) return true;
        bool wanted = false;
        for (const auto& [id, chance] : r.results) wanted |= wants_.count(id) > 0;
        int villagers = 0;
        for (fog::Card* h : b.humans) villagers += h->objectID == kVillager;
        return wanted && villagers - 1 >= workers_needed(b, gc);
    }
    virtual int workers_needed(const Board& b, fog::GameController&) const {
        return std::max(2, static_cast<int>(b.humans.size()) / 2);
    }

    // A recipe whose stack would not come together three times is given up for the day.
    static std::string work_key(const Recipe& r) {
        std::string key = "work";
        for (const std::string& id : r.ids) key += " " + id;
        return key;
    }
    bool failed(const Recipe& r) const {
        auto it = tries_.find(work_key(r));
        return it != tries_.end() && it->second >= 3;
    }

    bool sell_surplus(Player& p, const Board& b) {
        fog::GameController& gc = p.gc();
        for (fog::Card* c : b.free) {
            if (c->price <= 0 || is_human(*c) || c->flag == 0 || c->flag == 6 || c->flag == 8) continue;
            // Sources (bushes, trees, rocks) and the campfire make more than they sell for.
            if (keeps_sources && (c->flag == 4 || c->objectID == kCampfire)) continue;
            // Food beyond the stock it keeps buys packs; short of that it stays.
            if (c->flag == 5) {
                if (gc.had_food_value - c->food_value < (food_days(gc) + 1) * std::max(1, gc.all_food_value))
                    continue;
                return p.sell(*c);
            }
            if (value(c->objectID, b, gc) > sell_below) continue;
            return p.sell(*c);
        }
        return false;
    }

  private:
    std::map<std::string, int> wants_;
    std::map<std::string, int> tries_;
    std::set<std::string> unclaimable_;
    int day_ = -1;
};

class Tips : public Planner {
  public:
    std::string name() const override { return "tips"; }
};

class Greedy : public Planner {
  public:
    Greedy() {
        coin_weight = 3.0;
        sell_below = 0.5;
        keeps_sources = true;
        plans = false;
    }
    std::string name() const override { return "greedy"; }

  protected:
    // Coins stay in the pile unless the food would run out: then a lasting source is worth its price.
    bool wants_pack(const Board& b, fog::GameController&) const override {
        int sources = 0;
        for (fog::Card* c : b.roots) sources += c->flag == 8 ? 3 : c->flag == 4 ? 1 : 0;
        return sources < 2;
    }
};

// The control that must lose: never works for food and never cooks.
class Starve : public Planner {
  public:
    Starve() { food_weight = 0; }
    std::string name() const override { return "starve"; }

  protected:
    bool allowed(const Recipe& r) const override { return !in_recipe_food(r); }
};

// Prepares fighters for the blood moon: grows its village as a sensible player does, then in the last days
// before the moon turns every villager the food work can spare into a warrior and then a knight.
class Bloodmoon : public Planner {
  public:
    std::string name() const override { return "bloodmoon"; }

  protected:
    // Fighters do no work, so arming starts late; a knight takes a spear, an iron sword and a forge, about a
    // day of one villager's work in all.
    static constexpr int kArmFrom = 20;
    static constexpr int kKnights = 10;     // about what the last moon day's fogs take
    static constexpr int kArmoryFrom = 12;  // the fogs grow from day 12

    bool arming(fog::GameController& gc) const { return gc.day_num >= kArmFrom; }

    // Each knight to come is a warrior first.
    int fighters_wanted(const Board& b, fog::GameController& gc) const override {
        const int warriors = Planner::fighters_wanted(b, gc);
        if (!arming(gc)) return warriors;
        return warriors + std::max(0, knights_wanted(b, gc) - count_id(b, kKnight));
    }
    int knights_wanted(const Board& b, fog::GameController& gc) const override {
        if (!arming(gc)) return Planner::knights_wanted(b, gc);
        return std::min(kKnights, 2 + gc.day_num - kArmFrom);
    }
    // Packs are where people and arms come quickest: a Settler's Pack brings a villager one time in five,
    // an Armory Pack spears and iron bars. Coins are plenty, since every night's sale brings them.
    std::string shop_for(const Board& b, fog::GameController& gc) const override {
        int places = 0;
        for (fog::Card* c : b.roots) places += c->flag == 8;
        if (places > 0) {
            const bool fed = gc.had_food_value >= 2 * std::max(1, gc.all_food_value);
            if (static_cast<int>(b.humans.size()) < population_wanted(gc) && fed) return "3";
            int armed_now = 0;
            for (fog::Card* h : b.humans) armed_now += armed(*h);
            const int knights = count_id(b, kKnight);
            if (gc.day_num >= kArmoryFrom && armed_now < fighters_wanted(b, gc) + knights) return "4";
            if (arming(gc) && knights < knights_wanted(b, gc)) return "4";
        }
        return Planner::shop_for(b, gc);
    }
    // A card the press never lifts (in the board's corner, under the shop strip) is not pressed for ever:
    // after three sales that left it where it was, the next card goes instead.
    bool sell_down(Player& p) override {
        fog::Card* c = sale(p);
        if (!c) return false;
        eng::Ref<fog::Card> held(c);
        const std::uint64_t serial = c->game_object().serial();
        const eng::Vec3 at = c->transform().position();
        const bool sold = p.sell(*c);
        if (held && !held->game_object().destroy_pending() &&
            eng::distance(held->transform().position(), at) < 0.01f && ++unmoved_[serial] >= 3)
            unsellable_.insert(serial);
        return sold;
    }
    bool may_sell(const fog::Card& c) const override { return !unsellable_.count(c.game_object().serial()); }
    // Without a fire the children never grow up and nothing is cooked: it is given up with the storage.
    int sell_rank(const fog::Card& c, const fog::GameController& gc) const override {
        const int rank = Planner::sell_rank(c, gc);
        return c.objectID == kCampfire ? std::max(rank, kStorageRank) : rank;
    }
    // More mouths than a village that only works: the fighters are made of them.
    int population_wanted(fog::GameController& gc) const override { return std::min(18, 3 + gc.day_num / 2); }
    // The villagers left keep everyone fed.
    int workers_needed(const Board& b, fog::GameController& gc) const override {
        if (!arming(gc)) return Planner::workers_needed(b, gc);
        return std::max(3, static_cast<int>(b.humans.size()) / 3);
    }
    double value(const std::string& id, const Board& b, fog::GameController& gc) const override {
        // Children wait for the campfire to grow up: more than two only eat.
        if (id == kChild && count_id(b, kChild) >= 2) return 0;
        const double v = Planner::value(id, b, gc);
        // The knight's steps are long ones: valued per second like a spear, the sword never got made.
        const bool step = id == kKnight || id == kIronSword || id == kIronBar;
        return step && arming(gc) && wanted(id) ? v + 2 * goal_weight : v;
    }

    static bool armed(const fog::Card& c) { return is_human(c) && c.min_attack_value >= 2; }

    std::map<std::uint64_t, int> unmoved_;  // by serial: sales that left the card where it lay
    std::set<std::uint64_t> unsellable_;

    // The pile with the most blows in it, onto the weakest enemy: every fighter in it joins at once, and
    // an enemy strikes only one of them.
    bool fight(Player& p, const Board& b) override {
        fog::Card* target = nullptr;
        for (fog::Card* e : b.enemies)
            if (!target || e->health < target->health) target = e;
        if (!target) return Planner::fight(p, b);
        auto blows = [](const fog::Card* c) {
            return static_cast<int>(c->cards.size()) * (c->min_attack_value + c->max_attack_value);
        };
        fog::Card* best = nullptr;
        for (fog::Card* c : fighters(b))
            if (!best || blows(c) > blows(best)) best = c;
        return best ? p.stack(*best, *target) : Planner::fight(p, b);
    }

    // While no enemy is out, a lone fighter joins the largest pile of its kind.
    bool gather_fighters(Player& p, const Board& b) override {
        if (!b.enemies.empty() || b.fighting) return false;
        const std::vector<fog::Card*> all = fighters(b);
        for (fog::Card* lone : all) {
            if (lone->cards.size() > 1) continue;
            fog::Card* onto = nullptr;
            for (fog::Card* c : all)
                if (c != lone && c->objectID == lone->objectID && c->cards.size() < kPileCap &&
                    (!onto || c->cards.size() > onto->cards.size()))
                    onto = c;
            if (onto && fresh("gather " + std::to_string(lone->game_object().serial())))
                return p.stack(*lone, *onto);
        }
        return false;
    }

    // Idle armed humans that a press takes with all of their kind: lone ones and the roots of their piles.
    static std::vector<fog::Card*> fighters(const Board& b) {
        std::vector<fog::Card*> out;
        for (fog::Card* c : b.free)
            if (armed(*c) && !c->parent_card() && c->cards.size() == 1) out.push_back(c);
        for (fog::Card* pile : b.piles)
            if (armed(*pile)) out.push_back(pile);
        return out;
    }
};

// `tips` plus every advert offered. Its village lasts, so it also sets out for the buildings `tips` leaves
// aside: the Warehouse from day 12, and the Library (a scout's spellbook from the ruins) once ruins are out.
class Adverts : public Planner {
  public:
    std::string name() const override { return "adverts"; }
    bool watches_adverts() const override { return true; }
    bool act(Player& p, const std::vector<Recipe>& recipes) override {
        // The free coin, as often as the control offers it (the day's cap) and an advert is ready.
        if (p.gc().rewarded_left(fog::RewardedUse::FreeCoin) > 0 && p.advert_ready() && p.click("Ad_Coin")) {
            p.advert(true);
            return true;
        }
        return Planner::act(p, recipes);
    }

  protected:
    // The village feeds itself by then, and the chain (a forge, iron, planks, bricks) takes days.
    static constexpr int kBuildsFrom = 12;

    std::vector<std::pair<std::string, int>> side_goals(const Board& b,
                                                        fog::GameController& gc) const override {
        std::vector<std::pair<std::string, int>> g;
        if (gc.day_num >= kBuildsFrom) g.push_back({kWarehouse, 1});
        if (count_id(b, kOldRuins) > 0) {
            g.push_back({kScout, 1});
            g.push_back({kLibrary, 1});
        }
        return g;
    }
    // Each building is the last of a long chain, worth more than the goal weight that every other job
    // outbids; the spellbook is a rare find.
    double value(const std::string& id, const Board& b, fog::GameController& gc) const override {
        const double v = Planner::value(id, b, gc);
        const bool step = id == kWarehouse || id == kLibrary || id == kSpellbook;
        return step && wanted(id) ? v + 2 * goal_weight : v;
    }
};

// Legal random moves, for crashes and stuck states: picks up any card that can be picked up and drops it
// anywhere, taps packs, sells and pays.
// Legal moves drawn at random, for crashes and stuck states: drags, stacks onto anything (enemies too),
// sells, payments, taps, the screen controls, and now and then a recipe the board can start, so that some
// games live long enough to meet the later days. Every third decision it waits, which lets work finish.
class Random : public Strategy {
  public:
    explicit Random(std::uint64_t seed) : rng_(seed) {}
    std::string name() const override { return "random"; }
    bool act(Player& p, const std::vector<Recipe>& recipes) override {
        Board b = read_board(p);
        fog::GameController& gc = p.gc();
        if (b.roots.empty()) return false;
        auto pick = [&](const std::vector<fog::Card*>& v) { return v[rng_() % v.size()]; };
        auto spot = [&] { return eng::Vec3{real(gc.min_x, gc.max_x), real(gc.min_y, gc.max_y), 0}; };
        // Weights: waits 8, drags 3, stacks 3, a sale, a payment, a tap, a control, recipes 3.
        int roll = static_cast<int>(rng_() % 21);
        if (roll < 8) return false;
        if (roll < 11) return p.move_to(*pick(b.roots), spot());
        if (roll < 14) {
            if (!b.enemies.empty() && roll == 13) return p.stack(*pick(b.roots), *pick(b.enemies));
            fog::Card* a = pick(b.roots);
            fog::Card* c = pick(b.roots);
            return a != c && p.stack(*a, *c);
        }
        switch (roll) {
            case 14: {
                // Food and what grows it are not sold while the camp is short of food, nor storage, or no
                // game would see a second day.
                fog::Card* c = pick(b.roots);
                bool short_of_food = gc.had_food_value < 2 * gc.all_food_value;
                for (const auto& ref : c->cards)  // the sale takes the whole pile
                    if (const fog::Card* in = ref.get();
                        in && ((short_of_food && (in->flag == 5 || in->flag == 4)) || in->add_value > 0))
                        return false;
                return p.sell(*c);
            }
            case 15: {
                static const char* const flags[] = {"1", "2", "3", "4"};
                return p.pay(*pick(b.roots), flags[rng_() % 4]);
            }
            case 16:
                // A tap on a card shows its panel; one on the board hides it again.
                return p.tap(rng_() % 2 ? pick(b.roots)->transform().position() : spot());
            case 17: {
                // The pause screen and the book are closed again by the game run, as a player would.
                static const char* const controls[] = {"Game_Quick", "Game_Stop", "Click_Task_Show",
                                                       "Ad_Coin"};
                return p.click(controls[rng_() % 4]);
            }
            default:
                return start_recipe(p, b, recipes);
        }
    }

  private:
    // Stacks the free cards of one recipe that the board holds, the recipe drawn at random.
    bool start_recipe(Player& p, const Board& b, const std::vector<Recipe>& recipes) {
        std::vector<std::vector<fog::Card*>> can;
        for (const Recipe& r : recipes) {
            std::vector<fog::Card*> parts;
            for (const std::string& id : r.ids) {
                fog::Card* found = nullptr;
                for (fog::Card* c : b.free)
                    if (c->objectID == id && std::find(parts.begin(), parts.end(), c) == parts.end()) {
                        found = c;
                        break;
                    }
                if (!found) break;
                parts.push_back(found);
            }
            if (parts.size() == r.ids.size() && parts.size() > 1) can.push_back(std::move(parts));
        }
        if (can.empty()) return false;
        const std::vector<fog::Card*>* chosen = &can[rng_() % can.size()];
        // Short of food, a recipe that needs a human is drawn first: those are the ones that make it.
        if (p.gc().had_food_value < 2 * p.gc().all_food_value)
            for (const auto& parts : can)
                if (std::any_of(parts.begin(), parts.end(), [](fog::Card* c) { return is_human(*c); }) &&
                    rng_() % 2) {
                    chosen = &parts;
                    break;
                }
        const std::vector<fog::Card*>& parts = *chosen;
        for (size_t i = 1; i < parts.size(); ++i)
            if (!p.stack(*parts[i], *parts[0])) return false;
        return true;
    }

    float real(float a, float b) { return a + (b - a) * static_cast<float>(rng_() % 10000) / 10000.0f; }
    std::mt19937_64 rng_;
};

}  // namespace

// Loose materials first, then food beyond three days' need, then buildings; storage last.
int Strategy::sell_rank(const fog::Card& c, const fog::GameController& gc) const {
    // A working stack goes last and whole; its workers stay on the board.
    if (c.cards.size() > 1 && !c.is_same) return 6;
    if (c.flag == 6) return fog::Card::Get_AddValue(c.objectID) > 0 ? kStorageRank : 3;
    if (c.flag == 5) return gc.had_food_value - c.food_value >= 3 * std::max(1, gc.all_food_value) ? 2 : 4;
    return c.flag == 2 ? 0 : 1;
}

bool Strategy::sell_down(Player& p) {
    fog::Card* c = sale(p);
    return c && p.sell(*c);
}

fog::Card* Strategy::sale(Player& p) const {
    fog::GameController& gc = p.gc();
    Board b = read_board(p);
    auto rank = [&](fog::Card* c) { return sell_rank(*c, gc); };
    // Only what a press can take: a card lying under another is not the one a press there lifts.
    auto pressable = [&](fog::Card* c) { return may_sell(*c) && p.grip(*c).has_value(); };
    auto sellable_root = [&](fog::Card* c) {
        return c->price > 0 && !is_human(*c) && c->flag != 0 && c->flag != 8 && !c->fight_target &&
               c->movable();
    };
    auto room = [](const fog::Card* c) { return fog::Card::Get_AddValue(c->objectID); };
    fog::Card* best = nullptr;
    for (fog::Card* c : b.roots) {
        // Selling storage only ever widens the gap.
        if (!sellable_root(c) || (c->flag == 6 && room(c) > 1)) continue;
        if ((!best || rank(c) < rank(best) || (rank(c) == rank(best) && c->price < best->price)) &&
            pressable(c))
            best = c;
    }
    // A loose card inside a working stack: take the top one off it.
    if (!best)
        for (fog::Card* r : b.roots)
            if (r->cards.size() > 1)
                if (fog::Card* top = r->cards.back().get();
                    top && top->price > 0 && !is_human(*top) && pressable(top))
                    best = top;
    // Deeper in a pile (under a villager, say): a press there lifts it with what it carries, and the sell
    // box pushes back what does not sell.
    if (!best)
        for (fog::Card* r : b.roots)
            for (size_t i = 1; i < r->cards.size() && !best; ++i)
                if (fog::Card* c = r->cards[i].get();
                    c && c->price > 0 && c->flag != 0 && !c->fight_target && pressable(c))
                    best = c;
    // Nothing else left: the storage goes too, the smallest first. The prompt gives way once nothing
    // priced is left, and waiting would hold the night for ever.
    if (!best)
        for (fog::Card* c : b.roots)
            if (sellable_root(c) && c->flag == 6 && (!best || room(c) < room(best)) && pressable(c)) best = c;
    if (best && std::getenv("FOGBOUND_BALANCE_TRACE")) {
        auto at = best->transform().position();
        std::fprintf(stderr, "sell_down %s[%zu] at (%.2f,%.2f) cards %d/%d\n", best->objectID.c_str(),
                     best->cards.size(), at.x, at.y, gc.had_card_value, gc.all_card_value);
    }
    return best;
}

const std::vector<std::string>& strategy_names() {
    static const std::vector<std::string> names = {"tips",      "greedy",  "starve",
                                                   "bloodmoon", "adverts", "random"};
    return names;
}

std::unique_ptr<Strategy> make_strategy(const std::string& name, std::uint64_t seed) {
    if (name == "tips") return std::make_unique<Tips>();
    if (name == "greedy") return std::make_unique<Greedy>();
    if (name == "starve") return std::make_unique<Starve>();
    if (name == "bloodmoon") return std::make_unique<Bloodmoon>();
    if (name == "adverts") return std::make_unique<Adverts>();
    if (name == "random") return std::make_unique<Random>(seed);
    return nullptr;
}

}  // namespace balance
