#include <algorithm>
#include <cmath>

#include "engine/internal/physics_world.h"
#include "engine/scene.h"

namespace eng {

namespace {

constexpr int max_steps_per_frame = 8;      // a long hitch drops time rather than spiralling
constexpr float min_half_extent = 0.0005f;  // a box keeps some area, as Box2D needs
// Box2D's sensor rule: two boxes, each with a skin of b2_polygonRadius, touch while their distance is
// below the skins plus its distance tolerance.
constexpr float touch_reach = 2 * b2_polygonRadius + 10 * b2_epsilon;
// Large boards do not fit in the cache: fetching a few entries ahead hides the walk from area to object.
constexpr size_t prefetch_ahead = 8;

b2AABB box_of(Vec2 center, Vec2 half, float grow) {
    b2AABB box;
    box.lowerBound = {center.x - half.x - grow, center.y - half.y - grow};
    box.upperBound = {center.x + half.x + grow, center.y + half.y + grow};
    return box;
}

bool touching(Vec2 ca, Vec2 ha, Vec2 cb, Vec2 hb) {
    float gx = std::max(0.0f, std::abs(ca.x - cb.x) - (ha.x + hb.x));
    float gy = std::max(0.0f, std::abs(ca.y - cb.y) - (ha.y + hb.y));
    return gx * gx + gy * gy < touch_reach * touch_reach;
}

bool contains(Vec2 center, Vec2 half, Vec2 p) {
    return std::abs(p.x - center.x) <= half.x && std::abs(p.y - center.y) <= half.y;
}

template <class F>
struct TreeQuery {
    const b2DynamicTree& tree;
    F fn;
    bool QueryCallback(int32 id) { return fn(static_cast<Area*>(tree.GetUserData(id))); }
};
template <class F>
void query(const b2DynamicTree& tree, const b2AABB& box, F fn) {
    TreeQuery<F> q{tree, fn};
    tree.Query(&q, box);
}

void report(Area& mine, Area& other, bool stay) {
    const auto& list = mine.game_object().behaviours();
    // Index loop: a callback may add behaviours to its own object.
    for (size_t i = 0; i < list.size(); ++i) {
        if (stay)
            list[i]->on_overlap_stay(mine, other);
        else
            list[i]->on_overlap_exit(mine, other);
    }
}

}  // namespace

Area::~Area() {
    if (world_) world_->remove_area(*this);
}

Body::~Body() {
    if (world_) world_->remove_body(*this);
}

Area* Physics::overlap_point(Vec2 p, std::string_view layer) const {
    return world_.overlap_point(p, layer);
}

PhysicsWorld::~PhysicsWorld() {
    for (Area* a : areas_) a->world_ = nullptr;
    for (Body* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::add_area(Area& a) {
    a.slot_ = areas_.size();
    a.world_ = this;
    areas_.push_back(&a);
}

void PhysicsWorld::add_body(Body& b) {
    b.world_ = this;
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
}

void PhysicsWorld::remove_area(Area& a) {
    untrack(a, false);
    std::erase_if(exits_, [&](const Exit& e) { return e.a == &a || e.b == &a; });
    size_t slot = a.slot_;
    if (slot + 1 != areas_.size()) {
        areas_[slot] = areas_.back();
        areas_[slot]->slot_ = slot;
    }
    areas_.pop_back();
    a.world_ = nullptr;
}

void PhysicsWorld::remove_body(Body& b) {
    size_t slot = b.slot_;
    if (slot + 1 != bodies_.size()) {
        bodies_[slot] = bodies_.back();
        bodies_[slot]->slot_ = slot;
    }
    bodies_.pop_back();
    b.world_ = nullptr;
}

void PhysicsWorld::release_area(Area& a) {
    untrack(a, !silent_);
}

void PhysicsWorld::untrack(Area& a, bool report) {
    while (!a.links_.empty()) end_pair(a.links_.back(), report);
    if (a.proxy_ >= 0) tree_.DestroyProxy(a.proxy_);
    a.proxy_ = -1;
    if (a.moved_) {
        moved_.erase(std::find(moved_.begin(), moved_.end(), &a));
        a.moved_ = false;
    }
}

void PhysicsWorld::add_pair(Area& a, Area& b) {
    auto i = static_cast<std::uint32_t>(pairs_.size());
    pairs_.push_back({&a, &b});
    a.links_.push_back(i);
    b.links_.push_back(i);
}

void PhysicsWorld::end_pair(std::uint32_t i, bool report) {
    Pair p = pairs_[i];
    auto unlink = [](Area& a, std::uint32_t from, std::uint32_t to) {
        auto it = std::find(a.links_.begin(), a.links_.end(), from);
        if (to == from) {
            *it = a.links_.back();
            a.links_.pop_back();
        } else {
            *it = to;
        }
    };
    unlink(*p.a, i, i);
    unlink(*p.b, i, i);
    auto last = static_cast<std::uint32_t>(pairs_.size() - 1);
    if (i != last) {
        Pair moved = pairs_[last];
        pairs_[i] = moved;
        unlink(*moved.a, last, i);
        unlink(*moved.b, last, i);
    }
    pairs_.pop_back();
    if (report) exits_.push_back({p.a, p.b});
}

bool PhysicsWorld::live(const Area& a) {
    return a.enabled && a.game_object().active_in_hierarchy();
}

void PhysicsWorld::sync_area(Area& a) {
    GameObject& o = a.game_object();
    if (a.proxy_ < 0 && o.destroy_pending()) return;
    if (!live(a)) {
        if (a.proxy_ >= 0) untrack(a, !silent_);  // a switched-off area ends its overlaps at once
        return;
    }
    const Transform& t = o.transform();
    Vec3 wp = t.position();
    Vec3 s = t.lossy_scale();
    Vec2 center{wp.x + a.offset.x * s.x, wp.y + a.offset.y * s.y};
    Vec2 half{std::max(min_half_extent, std::abs(a.size.x * s.x) / 2),
              std::max(min_half_extent, std::abs(a.size.y * s.y) / 2)};
    if (a.proxy_ < 0) {
        a.proxy_ = tree_.CreateProxy(box_of(center, half, b2_polygonRadius), &a);
    } else if (center == a.synced_center_ && half == a.synced_half_) {
        return;
    } else {
        tree_.MoveProxy(a.proxy_, box_of(center, half, b2_polygonRadius),
                        {center.x - a.synced_center_.x, center.y - a.synced_center_.y});
    }
    a.synced_center_ = center;
    a.synced_half_ = half;
    if (!a.moved_) {
        a.moved_ = true;
        moved_.push_back(&a);
    }
}

void PhysicsWorld::sync() {
    const size_t n = areas_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + prefetch_ahead < n) __builtin_prefetch(areas_[i + prefetch_ahead]);
        if (i + prefetch_ahead / 2 < n) __builtin_prefetch(&areas_[i + prefetch_ahead / 2]->game_object());
        sync_area(*areas_[i]);
    }
}

// Only a moved box can start or end an overlap: its old partners are checked again and the tree gives its
// new ones. A pair of two moved areas is made by the first of them.
void PhysicsWorld::update_overlaps() {
    for (Area* m : moved_) {
        m->moved_ = false;
        Vec2 c = m->synced_center_;
        Vec2 h = m->synced_half_;
        for (size_t k = m->links_.size(); k-- > 0;) {
            const Pair& p = pairs_[m->links_[k]];
            const Area& o = p.a == m ? *p.b : *p.a;
            if (!touching(c, h, o.synced_center_, o.synced_half_)) end_pair(m->links_[k], true);
        }
        found_.clear();
        query(tree_, box_of(c, h, touch_reach), [&](Area* o) {
            if (o != m && touching(c, h, o->synced_center_, o->synced_half_)) found_.push_back(o);
            return true;
        });
        for (Area* o : found_) {
            bool known = false;
            for (std::uint32_t i : m->links_) {
                const Pair& p = pairs_[i];
                if (p.a == o || p.b == o) {
                    known = true;
                    break;
                }
            }
            if (!known) add_pair(*m, *o);
        }
    }
    moved_.clear();
}

void PhysicsWorld::step() {
    const float h = static_cast<float>(Scene::fixed_step);
    // Same integration as Box2D's solver: damping first, then position.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (i + prefetch_ahead < bodies_.size()) __builtin_prefetch(bodies_[i + prefetch_ahead]);
        Body* b = bodies_[i];
        if (b->velocity == Vec2{}) continue;
        GameObject& o = b->game_object();
        if (!o.active_in_hierarchy()) continue;
        b->velocity = b->velocity * (1.0f / (1.0f + h * b->linear_damping));
        Vec3 p = o.transform().position();
        p.x += b->velocity.x * h;
        p.y += b->velocity.y * h;
        o.transform().set_position(p);
    }
    sync();
    update_overlaps();
    ++steps_;
    // Newest overlap first. The list changes only in sync and removal, never inside a callback, but the
    // bound is read again in case a callback reaches either.
    for (size_t i = pairs_.size(); i-- > 0;) {
        if (i >= pairs_.size()) continue;
        Pair p = pairs_[i];
        if (!live(*p.a) || !live(*p.b)) continue;
        report(*p.a, *p.b, true);
        report(*p.b, *p.a, true);
    }
    deliver_exits();
}

void PhysicsWorld::frame(double dt) {
    accumulator_ += dt;
    int n = 0;
    while (accumulator_ >= Scene::fixed_step - Scene::time_tolerance && n < max_steps_per_frame) {
        step();
        accumulator_ -= Scene::fixed_step;
        ++n;
    }
    if (n == max_steps_per_frame) accumulator_ = std::min(accumulator_, Scene::fixed_step);
    if (n == 0) {
        sync();
        deliver_exits();
    }
}

void PhysicsWorld::deliver_exits() {
    // Objects about to be freed hear nothing; the partners that stay are told the overlap ended.
    for (size_t i = 0; i < exits_.size(); ++i) {
        Exit e = exits_[i];
        if (!e.a->game_object().destroy_pending()) report(*e.a, *e.b, false);
        if (!e.b->game_object().destroy_pending()) report(*e.b, *e.a, false);
    }
    exits_.clear();
}

Area* PhysicsWorld::overlap_point(Vec2 p, std::string_view layer) {
    Area* found = nullptr;
    query(tree_, box_of(p, {}, 0), [&](Area* a) {
        if (!contains(a->synced_center_, a->synced_half_, p) || !live(*a)) return true;
        if (a->game_object().layer != layer) return true;
        found = a;
        return false;
    });
    return found;
}

void PhysicsWorld::areas_at(Vec2 p, std::vector<Area*>& out) {
    out.clear();
    query(tree_, box_of(p, {}, 0), [&](Area* a) {
        if (contains(a->synced_center_, a->synced_half_, p) && live(*a)) out.push_back(a);
        return true;
    });
}

}  // namespace eng
