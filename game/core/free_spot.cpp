#include "game/core/free_spot.h"

#include <algorithm>

#include "engine/random.h"
#include "game/core/board_limits.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

// `d`, drawn in [-spread, spread] around `at`, moved into [lo, hi] (absolute) by the same proportion where
// that range is narrower; sides where the board ends first are left to the board check.
float squeeze(float d, float spread, float at, float lo, float hi, float board_lo, float board_hi) {
    float from = -spread, to = spread;
    if (lo > board_lo) from = std::max(from, lo - at);
    if (hi < board_hi) to = std::min(to, hi - at);
    if (from >= to || (from == -spread && to == spread)) return d;
    return from + (d + spread) * (to - from) / (2 * spread);
}

}  // namespace

Spot find_free_spot(GameController& gc, eng::Random& random, const std::string& id, eng::Vec3 origin,
                    eng::Vec3 self, bool join, const SpotRule& rule) {
    if (join) {
        for (const auto& ref : gc.all_card_list) {
            Card* c = ref.get();
            // A place never takes another on top: neither can be moved, so the pair would be lost to play.
            if (!c || (c->flag == 3 && !rule.enemy_stacks) || c->flag == 8 || c->objectID != id ||
                !c->is_same || c->isClick || c->fight_target)
                continue;
            // The height is the whole pile's, counted from its root, wherever in it the registry found this
            // card; the new card goes above the pile's top.
            Card& root = c->root_card();
            if (root.cards.size() >= kMaxStackHeight) continue;
            float n = static_cast<float>(root.cards.size());
            return {root.transform().position() + eng::Vec3{0, -0.3f * n, -0.01f * n}, &root.game_object()};
        }
    }
    auto fits = [&](eng::Vec3 p) { return eng::distance(p, self) > 2 && gc.on_board(p); };
    eng::Vec3 p{};
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        float a = random.real_range(-rule.spread, rule.spread);
        float b = random.real_range(-rule.spread, rule.spread);
        if (const auto& v = rule.seen) {
            a = squeeze(a, rule.spread, origin.x, v->min_x, v->max_x, gc.min_x, gc.max_x);
            b = squeeze(b, rule.spread, origin.y, v->min_y, v->max_y, gc.min_y, gc.max_y);
        }
        p = {origin.x + a, origin.y + b, 0};
        if (fits(p)) return {p};
        origin = self;
    }
    if (!rule.board_wide)
        return {{std::clamp(p.x, gc.min_x, gc.max_x), std::clamp(p.y, gc.min_y, gc.max_y), 0}};
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        eng::Vec3 q{random.real_range(gc.min_x, gc.max_x), random.real_range(gc.min_y, gc.max_y), 0};
        if (fits(q)) return {q};
    }
    return {{gc.min_x, gc.min_y, 0}};
}

}  // namespace fog
