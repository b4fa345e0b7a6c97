#include <algorithm>
#include <cmath>

#include "engine/physics_world.h"
#include "engine/scene.h"

namespace eng {

namespace {

constexpr int max_steps_per_frame = 8;  // a long hitch drops time rather than spiralling
constexpr float min_half_extent = 0.0005f;  // Box2D needs a box with some area

Area* area_of(b2Fixture* f) { return reinterpret_cast<Area*>(f->GetUserData().pointer); }

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }

class PointQuery : public b2QueryCallback {
public:
    PointQuery(Vec2 p, std::string_view layer, std::vector<Area*>* all) : p_(to_b2(p)), layer_(layer), all_(all) {}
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

Area* Physics::overlap_point(Vec2 p, std::string_view layer) const { return world_.overlap_point(p, layer); }

PhysicsWorld::PhysicsWorld() {
    world_.SetContactListener(this);
    world_.SetAllowSleeping(true);
}

PhysicsWorld::~PhysicsWorld() {
    silent_ = true;
    for (auto& r : areas_) r->area->world_ = nullptr;
    for (Body* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::add_area(Area& a) {
    auto r = std::make_unique<AreaRec>();
    r->area = &a;
    r->slot = areas_.size();
    a.handle_ = r.get();
    a.world_ = this;
    areas_.push_back(std::move(r));
}

void PhysicsWorld::add_body(Body& b) {
    b.world_ = this;
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
}

void PhysicsWorld::remove_area(Area& a) {
    auto* r = static_cast<AreaRec*>(a.handle_);
    if (!r) return;
    if (r->body) {
        bool was_silent = silent_;
        silent_ = true;
        world_.DestroyBody(r->body);
        silent_ = was_silent;
    }
    std::erase_if(exits_, [&](const Exit& e) { return e.a == &a || e.b == &a; });
    size_t slot = r->slot;
    if (slot + 1 != areas_.size()) {
        areas_[slot] = std::move(areas_.back());
        areas_[slot]->slot = slot;
    }
    areas_.pop_back();
    a.handle_ = nullptr;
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
    auto* r = static_cast<AreaRec*>(a.handle_);
    if (!r || !r->body) return;
    world_.DestroyBody(r->body);  // queues the overlaps it ends through EndContact
    r->body = nullptr;
    r->fixture = nullptr;
    r->enabled = false;
}

void PhysicsWorld::EndContact(b2Contact* c) {
    if (silent_) return;
    exits_.push_back({area_of(c->GetFixtureA()), area_of(c->GetFixtureB())});
}

bool PhysicsWorld::live(const Area& a) { return a.enabled && a.game_object().active_in_hierarchy(); }

void PhysicsWorld::sync_area(AreaRec& r) {
    Area& a = *r.area;
    GameObject& o = a.game_object();
    if (o.destroy_pending() && !r.body) return;
    bool want = live(a);
    if (!r.body) {
        if (!want) return;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0;
        def.fixedRotation = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&a);
        r.body = world_.CreateBody(&def);
        r.enabled = true;
    }
    if (want != r.enabled) {
        r.body->SetEnabled(want);  // disabling ends its overlaps through EndContact
        r.enabled = want;
    }
    if (!want) return;

    const Transform& t = o.transform();
    Vec3 wp = t.position();
    Vec3 s = t.lossy_scale();
    Vec2 center{wp.x + a.offset.x * s.x, wp.y + a.offset.y * s.y};
    Vec2 half{std::max(min_half_extent, std::abs(a.size.x * s.x) / 2),
              std::max(min_half_extent, std::abs(a.size.y * s.y) / 2)};
    bool moved = false;
    if (!r.fixture) {
        b2PolygonShape box;
        box.SetAsBox(half.x, half.y);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.density = 0;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&a);
        r.fixture = r.body->CreateFixture(&fd);
        r.half = half;
        moved = true;
    } else if (!(half == r.half)) {
        // Reshaped in place: a new fixture would end and restart every overlap it has.
        static_cast<b2PolygonShape*>(r.fixture->GetShape())->SetAsBox(half.x, half.y);
        r.half = half;
        moved = true;
    }
    if (moved || !(center == r.center)) {
        r.body->SetTransform(to_b2(center), 0);
        r.body->SetAwake(true);
        r.center = center;
    }
}

void PhysicsWorld::sync() {
    for (size_t i = 0; i < areas_.size(); ++i) sync_area(*areas_[i]);
}

void PhysicsWorld::step() {
    const float h = static_cast<float>(Scene::fixed_step);
    // Same integration as Box2D's solver: damping first, then position.
    for (Body* b : bodies_) {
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
    world_.Step(h, 1, 1);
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
