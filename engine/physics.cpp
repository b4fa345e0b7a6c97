#include <algorithm>
#include <cmath>

#include "engine/internal/physics_world.h"
#include "engine/scene.h"

namespace eng {

namespace {

constexpr int max_steps_per_frame = 8;      // a long hitch drops time rather than spiralling
constexpr float min_half_extent = 0.0005f;  // Box2D needs a box with some area
// Large boards do not fit in the cache: fetching a few entries ahead hides the walk from area to object.
constexpr size_t prefetch_ahead = 8;

Area* area_of(b2Fixture* f) {
    return reinterpret_cast<Area*>(f->GetUserData().pointer);
}

b2Vec2 to_b2(Vec2 v) {
    return {v.x, v.y};
}

class PointQuery : public b2QueryCallback {
  public:
    PointQuery(Vec2 p, std::string_view layer, std::vector<Area*>* all)
        : p_(to_b2(p)), layer_(layer), all_(all) {}
    bool ReportFixture(b2Fixture* f) override {
        if (!f->TestPoint(p_)) return true;
        Area* a = area_of(f);
        if (!a->enabled || !a->game_object().active_in_hierarchy()) return true;
        if (all_) {
            all_->push_back(a);
            return true;
        }
        if (a->game_object().layer != layer_) return true;
        found = a;
        return false;
    }
    Area* found = nullptr;

  private:
    b2Vec2 p_;
    std::string_view layer_;
    std::vector<Area*>* all_;
};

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

PhysicsWorld::PhysicsWorld() {
    world_.SetContactListener(this);
    world_.SetAllowSleeping(true);
    world_.SetContinuousPhysics(false);  // sensors never collide, so there is no time of impact to find
}

PhysicsWorld::~PhysicsWorld() {
    silent_ = true;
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
    if (auto* body = static_cast<b2Body*>(a.handle_)) {
        bool was_silent = silent_;
        silent_ = true;
        world_.DestroyBody(body);
        silent_ = was_silent;
    }
    std::erase_if(exits_, [&](const Exit& e) { return e.a == &a || e.b == &a; });
    size_t slot = a.slot_;
    if (slot + 1 != areas_.size()) {
        areas_[slot] = areas_.back();
        areas_[slot]->slot_ = slot;
    }
    areas_.pop_back();
    a.handle_ = nullptr;
    a.fixture_ = nullptr;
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
    auto* body = static_cast<b2Body*>(a.handle_);
    if (!body) return;
    world_.DestroyBody(body);  // queues the overlaps it ends through EndContact
    a.handle_ = nullptr;
    a.fixture_ = nullptr;
    a.synced_enabled_ = false;
}

void PhysicsWorld::EndContact(b2Contact* c) {
    if (silent_) return;
    exits_.push_back({area_of(c->GetFixtureA()), area_of(c->GetFixtureB())});
}

bool PhysicsWorld::live(const Area& a) {
    return a.enabled && a.game_object().active_in_hierarchy();
}

void PhysicsWorld::sync_area(Area& a) {
    GameObject& o = a.game_object();
    auto* body = static_cast<b2Body*>(a.handle_);
    if (!body && o.destroy_pending()) return;
    bool want = live(a);
    if (!body) {
        if (!want) return;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0;
        def.fixedRotation = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&a);
        body = world_.CreateBody(&def);
        a.handle_ = body;
        a.synced_enabled_ = true;
        changed_ = true;
    }
    if (want != a.synced_enabled_) {
        body->SetEnabled(want);  // disabling ends its overlaps through EndContact
        a.synced_enabled_ = want;
        changed_ = true;
    }
    if (!want) return;

    const Transform& t = o.transform();
    Vec3 wp = t.position();
    Vec3 s = t.parent() ? t.lossy_scale() : t.local_scale();
    Vec2 center{wp.x + a.offset.x * s.x, wp.y + a.offset.y * s.y};
    Vec2 half{std::max(min_half_extent, std::abs(a.size.x * s.x) / 2),
              std::max(min_half_extent, std::abs(a.size.y * s.y) / 2)};
    bool moved = false;
    if (!a.fixture_) {
        b2PolygonShape box;
        box.SetAsBox(half.x, half.y);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.density = 0;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&a);
        a.fixture_ = body->CreateFixture(&fd);
        a.synced_half_ = half;
        moved = true;
    } else if (!(half == a.synced_half_)) {
        // Reshaped in place: a new fixture would end and restart every overlap it has.
        static_cast<b2PolygonShape*>(static_cast<b2Fixture*>(a.fixture_)->GetShape())
            ->SetAsBox(half.x, half.y);
        a.synced_half_ = half;
        moved = true;
    }
    if (moved || !(center == a.synced_center_)) {
        body->SetTransform(to_b2(center), 0);
        body->SetAwake(true);
        a.synced_center_ = center;
        changed_ = true;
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
    // Contacts depend on nothing but the boxes, so a step in which no box changed would find what the last
    // one found; skipping it keeps a resting board cheap. Stays are still reported from the contact list.
    if (changed_) {
        world_.Step(h, 1, 1);
        changed_ = false;
    }
    ++steps_;
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        Area* a = area_of(c->GetFixtureA());
        Area* b = area_of(c->GetFixtureB());
        if (!live(*a) || !live(*b)) continue;
        report(*a, *b, true);
        report(*b, *a, true);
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
    PointQuery q(p, layer, nullptr);
    b2AABB box;
    box.lowerBound = box.upperBound = to_b2(p);
    world_.QueryAABB(&q, box);
    return q.found;
}

void PhysicsWorld::areas_at(Vec2 p, std::vector<Area*>& out) {
    out.clear();
    PointQuery q(p, {}, &out);
    b2AABB box;
    box.lowerBound = box.upperBound = to_b2(p);
    world_.QueryAABB(&q, box);
}

}  // namespace eng
