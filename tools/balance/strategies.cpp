#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "game/board/recipe_book.h"
#include "game/core/board_limits.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/progress/buy_btn.h"
#include "game/progress/progress_lookup.h"
#include "tools/balance/player.h"
#include "tools/balance/strategy.h"

namespace balance {

namespace {

constexpr const char* kCampfire = "70010000000011";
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

int count_id(const Board& b, const std::string& id) {
    int n = 0;
    for (fog::Card* c : b.roots)
        for (const std::string& s : c->cards_id) n += s == id;
    return n;
}

bool in_recipe_food(const Recipe& r) {
    for (const auto& [id, chance] : r.results)
        if (kind_of(id) == 5) return true;
    return false;
}

// A sensible player, shaped by what it values: makes the recipe worth most per second with the cards at
// hand, cooks, keeps its coins in one pile and spends them on packs, and sells what it has too much of.
class Planner : public Strategy {
  public:
    bool act(Player& p, const std::vector<Recipe>& recipes) override {
        Board b = read_board(p);
        if (std::getenv("FOGBOUND_BALANCE_TRACE")) {
            std::fprintf(stderr, "act day %d: free", p.gc().day_num);
            for (fog::Card* c : b.free) std::fprintf(stderr, " %s", c->objectID.c_str());
            std::fprintf(stderr, " enemies %zu piles %zu\n", b.enemies.size(), b.coin_piles.size());
        }
        if (fight(p, b)) return true;
        if (buy(p, b)) return true;
        if (merge_coins(p, b)) return true;
        if (tidy(p, b)) return true;
        if (recall_for_food(p, b, recipes)) return true;
        if (work(p, b, recipes)) return true;
        return sell_surplus(p, b);
    }

  protected:
    // What a card is worth to this player now; food and storage grow dear as they run short.
    virtual double value(const std::string& id, const Board& b, fog::GameController& gc) const {
        const int need = std::max(1, gc.all_food_value);
        const double food_short = gc.had_food_value < 2 * need   ? 3.0
                                  : gc.had_food_value < 4 * need ? 1.0
                                  : gc.had_food_value < 6 * need ? 0.2
                                                                 : 0.0;
        const double room_short = gc.had_card_value + 3 >= gc.all_card_value ? 2.0 : 0.3;
        switch (kind_of(id)) {
            case 0:
                return coin_weight;
            case 1:
                return id == "10010000000001" ? 1.0 : 4.0 + fighter_weight * attack_of(id);
            case 2:
                return -3;
            case 3:
                return -10;
            case 5:
                return food_weight * food_short * food_of(id);
            case 6:
                return 1.0 + room_short * storage_of(id) * 0.3 + (count_id(b, id) > 0 ? -1.5 : 1.0);
            case 8:
                return count_id(b, id) > 0 ? 0.5 : 6.0;
            case 9:
                return 0.3;
            default:
                return count_id(b, id) >= 3 ? 0.05 : 0.6;
        }
    }
    virtual bool allowed(const Recipe&) const { return true; }
    virtual std::string shop_for(const Board& b, fog::GameController& gc) const {
        bool place = false;
        for (fog::Card* c : b.roots) place |= c->flag == 8;
        if (!place) return "2";
        if (static_cast<int>(b.humans.size()) < 2 + gc.day_num / 4) return "3";
        return gc.day_num % 2 ? "1" : "2";
    }

    double food_weight = 1.0;
    double coin_weight = 0.8;
    double fighter_weight = 0.3;
    bool buys = true;
    double sell_below = 0.3;  // loose cards worth less than this to the player go to the sell area
    bool keeps_sources = false;

    // Enemies first; else a wild animal, which takes room on the board that nothing but a fight frees.
    bool fight(Player& p, const Board& b) {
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
        for (fog::Card* h : b.free)
            if (is_human(*h) && h->min_attack_value > 0 &&
                (!best || h->max_attack_value > best->max_attack_value))
                best = h;
        if (best && target->flag == 2 && best->health <= target->health / 2) return false;
        return best && p.stack(*best, *target);
    }

    bool buy(Player& p, const Board& b) {
        if (!buys || b.coin_piles.empty()) return false;
        fog::GameController& gc = p.gc();
        std::string flag = shop_for(b, gc);
        auto cost_of = [&](const std::string& f) {
            for (fog::Buy_Btn* btn : fog::shop_buttons(p.scene()))
                if (btn->flag == f) return btn->cost_value;
            return 0;
        };
        fog::Card* pile = b.coin_piles.front();
        const int have = static_cast<int>(pile->cards.size());
        // Short of the pack it wants and with nothing left to work: the cheapest pack keeps it busy.
        bool idle = std::none_of(b.free.begin(), b.free.end(),
                                 [](fog::Card* c) { return c->flag == 4 || c->flag == 8; });
        if (cost_of(flag) > have && idle) flag = "1";
        int cost = cost_of(flag);
        if (cost <= 0 || have < cost) return false;
        coins_spent += cost;
        return p.pay(*pile, flag);
    }

    bool merge_coins(Player& p, const Board& b) {
        if (b.coin_piles.size() < 2) return false;
        fog::Card* big = b.coin_piles[0];
        fog::Card* small = b.coin_piles.back();
        if (big->cards.size() + small->cards.size() > kPileCap) return false;
        return p.stack(*small, *big);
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
        for (fog::Card* r : b.roots) {
            if (r->cards.size() < 2 || !r->bar_shown() || r->fight_target) continue;
            fog::Card* top = r->cards.back().get();
            if (!top || !is_human(*top)) continue;
            int i = fog::find_recipe(gc, r->cards_id);
            if (i < 0) continue;
            fog::RecipeValue v = fog::parse_recipe_value(gc.get_list[static_cast<size_t>(i)]);
            bool food = std::any_of(v.results.begin(), v.results.end(),
                                    [](const auto& x) { return kind_of(x.first) == 5; });
            if (!food) return p.move_to(*top, spot_near(p, *r));
        }
        return false;
    }

    // A stack that makes nothing (a drop that missed, a recipe that ran out) gives its top card back.
    bool tidy(Player& p, const Board& b) {
        for (fog::Card* r : b.roots) {
            if (r->cards.size() < 2 || r->bar_shown() || r->is_same || r->fight_target || p.age(*r) < 60)
                continue;
            fog::Card* top = r->cards.back().get();
            if (top && !top->fight_target) return p.move_to(*top, spot_near(p, *r));
        }
        return false;
    }

    eng::Vec3 spot_near(Player& p, fog::Card& c) {
        fog::GameController& gc = p.gc();
        eng::Vec3 at = c.transform().position();
        float x = at.x + (at.x > 0 ? -2.2f : 2.2f);
        float y = std::clamp(at.y, gc.min_y + 0.5f, gc.max_y - 0.5f);
        return {std::clamp(x, gc.min_x, gc.max_x), y, 0};
    }

    // The best recipe the free cards can make, built card by card: the place (or the first thing that
    // stays) at the bottom, the workers last so that no part of the stack starts a recipe of its own.
    bool work(Player& p, const Board& b, const std::vector<Recipe>& recipes) {
        fog::GameController& gc = p.gc();
        double best_score = 0;
        std::vector<fog::Card*> best;
        for (const Recipe& r : recipes) {
            if (!allowed(r)) continue;
            std::vector<fog::Card*> used;
            bool ok = true;
            for (const std::string& id : r.ids) {
                fog::Card* found = nullptr;
                for (fog::Card* c : b.free)
                    if (c->objectID == id && std::find(used.begin(), used.end(), c) == used.end()) {
                        found = c;
                        break;
                    }
                if (!found) {
                    ok = false;
                    break;
                }
                used.push_back(found);
            }
            if (!ok) continue;
            double v = 0;
            for (const auto& [id, chance] : r.results) v += chance * value(id, b, gc);
            double score = v / std::max(1, r.seconds);
            if (score > best_score) {
                best_score = score;
                best = used;
            }
        }
        if (best.size() < 2) return false;
        std::stable_sort(best.begin(), best.end(), [](fog::Card* x, fog::Card* y) {
            auto rank = [](fog::Card* c) { return c->flag == 8 ? 0 : is_human(*c) ? 2 : 1; };
            return rank(x) < rank(y);
        });
        fog::Card* root = best[0];
        for (size_t k = 1; k < best.size(); ++k) {
            if (!p.stack(*best[k], *root)) return false;
            p.wait(6);
        }
        return true;
    }

    bool sell_surplus(Player& p, const Board& b) {
        fog::GameController& gc = p.gc();
        for (fog::Card* c : b.free) {
            if (c->price <= 0 || is_human(*c) || c->flag == 0 || c->flag == 6 || c->flag == 8) continue;
            // Sources (bushes, trees, rocks) and the campfire make more than they sell for.
            if (keeps_sources && (c->flag == 4 || c->objectID == kCampfire)) continue;
            // Food beyond four days' need buys packs; short of that it stays.
            if (c->flag == 5) {
                if (gc.had_food_value - c->food_value < 4 * std::max(1, gc.all_food_value)) continue;
                return p.sell(*c);
            }
            if (value(c->objectID, b, gc) > sell_below) continue;
            return p.sell(*c);
        }
        return false;
    }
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
        buys = false;
    }
    std::string name() const override { return "greedy"; }
};

// The control that must lose: never works for food and never cooks.
class Starve : public Planner {
  public:
    Starve() { food_weight = 0; }
    std::string name() const override { return "starve"; }

  protected:
    bool allowed(const Recipe& r) const override { return !in_recipe_food(r); }
};

// Prepares fighters for the blood moon: weapons and the men to carry them come first from the first fog.
class Bloodmoon : public Planner {
  public:
    Bloodmoon() { fighter_weight = 2.5; }
    std::string name() const override { return "bloodmoon"; }

  protected:
    std::string shop_for(const Board& b, fog::GameController& gc) const override {
        if (gc.day_num >= 12 && gc.day_num % 3 == 0) return "4";
        return Planner::shop_for(b, gc);
    }
};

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

bool Strategy::sell_down(Player& p) {
    fog::GameController& gc = p.gc();
    Board b = read_board(p);
    // Loose materials first, then food beyond three days' need, then buildings; storage last.
    auto rank = [&](fog::Card* c) {
        if (c->flag == 6) return fog::Card::Get_AddValue(c->objectID) > 0 ? 5 : 3;
        if (c->flag == 5)
            return gc.had_food_value - c->food_value >= 3 * std::max(1, gc.all_food_value) ? 2 : 4;
        return c->flag == 2 ? 0 : 1;
    };
    fog::Card* best = nullptr;
    for (fog::Card* c : b.roots) {
        if (c->price <= 0 || is_human(*c) || c->flag == 0 || c->flag == 8 || c->fight_target || !c->movable())
            continue;
        // Selling storage only ever widens the gap.
        if (c->flag == 6 && fog::Card::Get_AddValue(c->objectID) > 1) continue;
        if (!best || rank(c) < rank(best) || (rank(c) == rank(best) && c->price < best->price)) best = c;
    }
    // A loose card inside a working stack: take the top one off it.
    if (!best)
        for (fog::Card* r : b.roots)
            if (r->cards.size() > 1)
                if (fog::Card* top = r->cards.back().get(); top && top->price > 0 && !is_human(*top))
                    best = top;
    // Deeper in a pile (under a villager, say): a press there lifts it with what it carries, and the sell
    // box pushes back what does not sell.
    if (!best)
        for (fog::Card* r : b.roots)
            for (size_t i = 1; i < r->cards.size() && !best; ++i)
                if (fog::Card* c = r->cards[i].get(); c && c->price > 0 && c->flag != 0 && !c->fight_target)
                    best = c;
    return best && p.sell(*best);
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
