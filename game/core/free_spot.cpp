#include "game/core/free_spot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <vector>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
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

// Offsets from a drawn spot, nearest first, out to `reach`; ties keep the grid order, so the same board
// always gives the same spot.
std::vector<eng::Vec2> make_offsets(float reach) {
    constexpr float kStep = 0.2f;
    const int n = static_cast<int>(std::ceil(reach / kStep));
    std::vector<eng::Vec2> out;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j) {
            const eng::Vec2 d{static_cast<float>(i) * kStep, static_cast<float>(j) * kStep};
            if (d.length() <= reach + 1e-4f) out.push_back(d);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](eng::Vec2 a, eng::Vec2 b) { return a.length() < b.length(); });
    return out;
}

const std::vector<eng::Vec2>& offsets_within(float reach) {
    // One table per reach the makers use, per thread, so games played side by side share none.
    thread_local std::list<std::pair<float, std::vector<eng::Vec2>>> made;
    for (const auto& [r, v] : made)
        if (r == reach) return v;
    made.emplace_back(reach, make_offsets(reach));
    return made.back().second;
}

struct Box {
    eng::Vec2 at, half;
};

// What lies near `p` on the board, in cells as large as a card with its margin, so a crowded board costs
// each tried spot the few boxes around it.
class Taken {
  public:
    Taken(eng::Vec2 lo, eng::Vec2 hi, float cell) : lo_(lo), cell_(cell) {
        nx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell)));
        ny_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cell)));
        cells_.resize(static_cast<size_t>(nx_ * ny_));
    }
    void add(const Box& b) {
        const int x0 = cx(b.at.x - b.half.x), x1 = cx(b.at.x + b.half.x);
        const int y0 = cy(b.at.y - b.half.y), y1 = cy(b.at.y + b.half.y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y * nx_ + x)].push_back(b);
    }
    // Whether a box of half size `half` at `q` stays `gap` clear of everything taken.
    bool clear(eng::Vec2 q, eng::Vec2 half, float gap) const {
        const int x0 = cx(q.x - half.x - gap), x1 = cx(q.x + half.x + gap);
        const int y0 = cy(q.y - half.y - gap), y1 = cy(q.y + half.y + gap);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (const Box& b : cells_[static_cast<size_t>(y * nx_ + x)])
                    if (std::abs(q.x - b.at.x) < half.x + b.half.x + gap &&
                        std::abs(q.y - b.at.y) < half.y + b.half.y + gap)
                        return false;
        return true;
    }

  private:
    int cx(float x) const {
        return std::clamp(static_cast<int>(std::floor((x - lo_.x) / cell_)), 0, nx_ - 1);
    }
    int cy(float y) const {
        return std::clamp(static_cast<int>(std::floor((y - lo_.y) / cell_)), 0, ny_ - 1);
    }
    eng::Vec2 lo_;
    float cell_;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<Box>> cells_;
};

// The nearest spot to `p` that `ok` accepts and where a card of `size` covers none of what lies on the
// board there; `p` itself when there is none within reach (the push makes room then).
eng::Vec3 clear_spot(GameController& gc, eng::Vec3 p, eng::Vec2 size, float reach,
                     const std::function<bool(eng::Vec3)>& ok) {
    constexpr float kGap = 0.05f;  // a hair apart, not edge to edge
    const eng::Vec2 half{size.x / 2, size.y / 2};
    const eng::Vec2 span{reach + size.x + kGap, reach + size.y + kGap};
    Taken taken({p.x - span.x, p.y - span.y}, {p.x + span.x, p.y + span.y}, std::max(size.x, size.y) + kGap);
    // Cards still flying in hold the place they fly to; their areas are still on the way.
    for (const auto& ref : gc.all_card_list)
        if (const Card* c = ref.get(); c && !c->is_start) taken.add({{c->spawn_pos.x, c->spawn_pos.y}, half});
    std::vector<eng::Area*> near;
    gc.scene().physics().areas_in({p.x, p.y}, span, near);
    for (const eng::Area* a : near) {
        const eng::GameObject& o = a->game_object();
        const Card* c = o.get<Card>();
        if (!(c && c->is_start) && o.tag != "CardArray") continue;
        const eng::Vec3 at = o.transform().position();
        taken.add({{at.x, at.y}, {a->size().x / 2, a->size().y / 2}});
    }
    for (const eng::Vec2& d : offsets_within(reach)) {
        const eng::Vec3 q{p.x + d.x, p.y + d.y, p.z};
        if (ok(q) && taken.clear({q.x, q.y}, half, kGap)) return q;
    }
    return p;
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
    auto placed = [&](eng::Vec3 p) -> Spot {
        if (!rule.clear_of) return {p};
        // Moved, the card stays where a draw may put it: on the board, away from its maker, and in the
        // player's sight when the draws keep to it.
        const std::optional<BoardArea>& v = rule.seen;
        auto ok = [&](eng::Vec3 q) {
            return fits(q) &&
                   (!v || (q.x >= v->min_x && q.x <= v->max_x && q.y >= v->min_y && q.y <= v->max_y));
        };
        return {clear_spot(gc, p, *rule.clear_of, rule.clear_reach, ok)};
    };
    eng::Vec3 p{};
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        float a = random.real_range(-rule.spread, rule.spread);
        float b = random.real_range(-rule.spread, rule.spread);
        if (const auto& v = rule.seen) {
            a = squeeze(a, rule.spread, origin.x, v->min_x, v->max_x, gc.min_x, gc.max_x);
            b = squeeze(b, rule.spread, origin.y, v->min_y, v->max_y, gc.min_y, gc.max_y);
        }
        p = {origin.x + a, origin.y + b, 0};
        if (fits(p)) return placed(p);
        origin = self;
    }
    if (!rule.board_wide)
        return placed({std::clamp(p.x, gc.min_x, gc.max_x), std::clamp(p.y, gc.min_y, gc.max_y), 0});
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        eng::Vec3 q{random.real_range(gc.min_x, gc.max_x), random.real_range(gc.min_y, gc.max_y), 0};
        if (fits(q)) return placed(q);
    }
    return {{gc.min_x, gc.min_y, 0}};
}

}  // namespace fog
