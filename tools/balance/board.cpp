#include "tools/balance/board.h"

#include <algorithm>
#include <sstream>

#include "game/board/recipe_book.h"
#include "game/combat/fog_placement.h"
#include "game/core/game_controller.h"
#include "tools/balance/player.h"

namespace balance {

namespace {
constexpr std::uint64_t kLanding = 45;  // frames: a card's arrival takes half a second
}  // namespace

std::vector<Recipe> read_recipes(const fog::GameController& gc) {
    std::vector<Recipe> out;
    for (size_t i = 0; i < gc.need_list.size() && i < gc.get_list.size(); ++i) {
        fog::RecipeValue v = fog::parse_recipe_value(gc.get_list[i]);
        if (!v.ok) continue;
        Recipe r;
        std::stringstream ss(gc.need_list[i]);
        for (std::string id; std::getline(ss, id, ',');) r.ids.push_back(id);
        int below = 0;
        for (const auto& [id, bound] : v.results) {
            r.results.push_back({id, (bound - below) / 100.0});
            below = bound;
        }
        r.seconds = v.seconds;
        r.mode = v.mode;
        out.push_back(std::move(r));
    }
    return out;
}

bool is_human(const fog::Card& c) {
    return c.flag == 1 && fog::Card::Get_icon(c.objectID) <= 11;
}

bool busy(const fog::Card& c) {
    return c.cards.size() > 1 || c.bar_shown() || c.fight_target;
}

Board read_board(Player& p) {
    fog::GameController& gc = p.gc();
    Board b;
    for (auto& ref : gc.all_card_list) {
        fog::Card* c = ref.get();
        if (!c || c->game_object().destroy_pending() || c->game_object().tag == "Fog") continue;
        if (c->fight_target) b.fighting = true;
        if (is_human(*c)) b.humans.push_back(c);
        if (c->parent_card()) continue;
        b.roots.push_back(c);
        for (const std::string& id : c->cards_id) ++b.counts[id];
        // Places cannot be picked up, but free ones are where workers go.
        if (!busy(*c) && !c->isClick && p.age(*c) >= kLanding && (c->movable() || c->flag == 8))
            b.free.push_back(c);
        // The top card of a pile of one id can be taken off on its own. A pile of places stays a pile:
        // nothing dropped on it lands on the bottom one.
        if (c->cards.size() > 1 && c->is_same && c->flag != 0 && c->flag != 8 && !c->bar_shown() &&
            !c->fight_target && !c->isClick)
            if (fog::Card* top = c->cards.back().get(); top && p.age(*top) >= kLanding) {
                b.free.push_back(top);
                b.piles.push_back(c);
            }
        if (c->flag == 0 && c->is_same && !c->fight_target) b.coin_piles.push_back(c);
    }
    std::stable_sort(b.coin_piles.begin(), b.coin_piles.end(), [](const fog::Card* x, const fog::Card* y) {
        return x->cards.size() > y->cards.size();
    });
    for (fog::Card* e : fog::enemies_on_board(gc.scene()))
        if (e->health > 0) b.enemies.push_back(e);
    return b;
}

}  // namespace balance
