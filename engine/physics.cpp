#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/internal/physics_world.h"
#include "engine/scene.h"

namespace eng {

namespace {

// The first index from i on whose flag is set, or the size: eight flags a load, since on a board at rest
// few of its thousands are set.
size_t next_flagged(const std::vector<char>& flags, size_t i) {
    const size_t n = flags.size();
    if constexpr (std::endian::native == std::endian::little) {
        for (; i < n && (i & 7) != 0; ++i)
            if (flags[i]) return i;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, flags.data() + i, sizeof word);
            if (word) return i + static_cast<size_t>(std::countr_zero(word) / 8);
        }
    }
    for (; i < n; ++i)
        if (flags[i]) return i;
    return n;
}

constexpr int max_steps_per_frame = 8;      // a long hitch drops time rather than spiralling
constexpr float min_half_extent = 0.0005f;  // Box2D needs a box with some area
// Large boards do not fit in the cache: fetching a few entries ahead hides the walk from area to object.
constexpr size_t prefetch_ahead = 8;
// A settling pair is watched half a second of steps at a time: it rests when it drew apart by less than
// `min_progress` in that time and no more than a quarter of each box is under the other (`rest_apart`).
// Each watch it gets nowhere short of that asks a little less (`give`), down to each box's middle left
// clear (`rest_floor`), where a press on a card's middle still reaches it: a board can be too full for
// more. At rest it stays so while touching unless pushed under the floor or no longer hemmed in: pairs
// woken by every nudge of a neighbour keep a full board going for ever. All in `apart` units.
constexpr std::uint16_t watch_steps = 25;
constexpr float min_progress = 0.02f;
constexpr float rest_apart = 0.75f;
constexpr float give = 0.05f;
constexpr float rest_floor = 0.55f;
// Boxes that overlap by less than this share of their reach are as good as apart on a crowded board: such
// a pair rests at once there, so cards meeting edge to edge do not set each other going.
constexpr float light_touch = 0.97f;
// Only a box hemmed in pushes nowhere for want of room: a pair rests only where one of its boxes touches
// at least this many others that settle (its partner included). With fewer around, there is room to push
// into, and the pair pushes on until it is apart, on a board with room to spare as on an empty one.
constexpr int hemmed_in = 4;

b2Vec2 to_b2(Vec2 v) {
    return {v.x, v.y};
}

// The area's box as Box2D holds it: a polygon with its skin, placed without rotation.
struct Placed {
    b2PolygonShape shape;
    b2Transform xf;
    Placed(Vec2 center, Vec2 half) {
        shape.SetAsBox(half.x, half.y);
        xf.Set(to_b2(center), 0.0f);
    }
    b2AABB box() const {
        b2AABB out;
        shape.ComputeAABB(&out, xf, 0);
        return out;
    }
};

template <class F>
struct BroadQuery {
    const b2BroadPhase& broad;
    F fn;
    bool QueryCallback(int32 id) { return fn(static_cast<Area*>(broad.GetUserData(id))); }
};
template <class F>
void query(const b2BroadPhase& broad, Vec2 p, F fn) {
    BroadQuery<F> q{broad, fn};
    b2AABB box;
    box.lowerBound = box.upperBound = to_b2(p);
    broad.Query(&q, box);
}

// An overlap report reads most of an object's few lines: its flags, place, tag, behaviour list and shared
// count (every reference to it checks that).
void prefetch_object(const GameObject& o) {
    const char* at = reinterpret_cast<const char*>(&o);
    for (size_t line = 0; line < sizeof(GameObject); line += 64) __builtin_prefetch(at + line);
    __builtin_prefetch(at + sizeof(GameObject) - 1);
}

void prefetch_lists(const GameObject& o) {
    __builtin_prefetch(o.behaviours().data());
    __builtin_prefetch(o.lifetime().get());
}

void prefetch_first_behaviour(const GameObject& o) {
    const auto& list = o.behaviours();
    if (!list.empty()) __builtin_prefetch(list.front());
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

void Area::changed() {
    if (world_) world_->queue(*this);
}

void Area::set_size(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    changed();
}

void Area::set_offset(Vec2 o) {
    if (o == offset_) return;
    offset_ = o;
    changed();
}

void Area::set_settles(bool on) {
    if (on == settles_) return;
    settles_ = on;
    if (world_) world_->unsettle(*this);
}

void Area::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    changed();
}

Body::~Body() {
    if (world_) world_->remove_body(*this);
}

void Body::set_velocity(Vec2 v) {
    velocity_ = v;
    if (world_ && !(v == Vec2{})) world_->start_moving(*this);
}

void Body::push(Vec2 v) {
    const int step = world_ ? world_->steps() : 0;
    if (step != push_step_) {
        push_step_ = step;
        push_sum_ = {};
        push_count_ = 0;
    }
    push_sum_ = push_sum_ + v;
    ++push_count_;
    set_velocity(push_sum_ * (1.0f / static_cast<float>(push_count_)));
}

Area* Physics::overlap_point(Vec2 p, std::string_view layer) const {
    return world_.overlap_point(p, layer);
}

void Physics::areas_in(Vec2 center, Vec2 half, std::vector<Area*>& out) const {
    world_.areas_in(center, half, out);
}

size_t Physics::touching_pairs() const {
    return world_.touching_pairs();
}

PhysicsWorld::~PhysicsWorld() {
    for (Area* a : areas_) {
        a->world_ = nullptr;
        a->game_object().transform().areas_ = nullptr;
    }
    for (Body* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::add_area(Area& a) {
    a.slot_ = areas_.size();
    a.world_ = this;
    areas_.push_back(&a);
    stale_.push_back(1);
    ++stale_count_;
    Transform& t = a.game_object().transform();
    a.next_on_object_ = t.areas_;
    t.areas_ = &a;
}

void PhysicsWorld::add_body(Body& b) {
    b.world_ = this;
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
    moving_.push_back(0);
    if (!(b.velocity_ == Vec2{})) start_moving(b);
}

void PhysicsWorld::moved(Area& first) {
    for (Area* a = &first; a; a = a->next_on_object_)
        if (a->world_) a->world_->queue(*a);
}

void PhysicsWorld::queue(Area& a) {
    if (stale_[a.slot_]) return;
    stale_[a.slot_] = 1;
    ++stale_count_;
}

void PhysicsWorld::unsettle(Area& a) {
    if (!a.body_enabled_) return;  // switched on again, it is looked at anyway
    wake(a);
    changed_ = true;
}

void PhysicsWorld::start_moving(Body& b) {
    if (moving_[b.slot_]) return;
    moving_[b.slot_] = 1;
    ++moving_count_;
}

void PhysicsWorld::remove_area(Area& a) {
    destroy_records(a, false);
    if (a.awake_) drop_awake(a.awake_slot_);
    if (a.proxy_ >= 0) broad_.DestroyProxy(a.proxy_);
    a.proxy_ = -1;
    a.body_ = a.shaped_ = a.body_enabled_ = false;
    std::erase_if(exits_, [&](const Exit& e) { return e.a == &a || e.b == &a; });
    size_t slot = a.slot_;
    if (stale_[slot]) --stale_count_;
    if (slot + 1 != areas_.size()) {
        areas_[slot] = areas_.back();
        areas_[slot]->slot_ = slot;
        stale_[slot] = stale_.back();
    }
    areas_.pop_back();
    stale_.pop_back();
    for (Area** link = &a.game_object().transform().areas_; *link; link = &(*link)->next_on_object_) {
        if (*link == &a) {
            *link = a.next_on_object_;
            break;
        }
    }
    a.next_on_object_ = nullptr;
    a.world_ = nullptr;
}

void PhysicsWorld::remove_body(Body& b) {
    size_t slot = b.slot_;
    if (moving_[slot]) --moving_count_;
    if (slot + 1 != bodies_.size()) {
        bodies_[slot] = bodies_.back();
        bodies_[slot]->slot_ = slot;
        moving_[slot] = moving_.back();
    }
    bodies_.pop_back();
    moving_.pop_back();
    b.world_ = nullptr;
}

void PhysicsWorld::release_area(Area& a) {
    if (!a.body_) return;
    destroy_records(a, !silent_);  // queues the overlaps it ends
    if (a.proxy_ >= 0) broad_.DestroyProxy(a.proxy_);
    a.proxy_ = -1;
    a.body_ = a.shaped_ = a.body_enabled_ = false;
}

bool PhysicsWorld::live(const Area& a) {
    return a.enabled_ && a.game_object().active_in_hierarchy();
}

void PhysicsWorld::wake(Area& a) {
    a.sleep_time_ = 0;
    if (a.awake_) return;
    a.awake_ = true;
    a.awake_slot_ = awake_.size();
    awake_.push_back(&a);
}

void PhysicsWorld::drop_awake(size_t slot) {
    awake_[slot]->awake_ = false;
    if (slot + 1 != awake_.size()) {
        awake_[slot] = awake_.back();
        awake_[slot]->awake_slot_ = slot;
    }
    awake_.pop_back();
}

void PhysicsWorld::put_in(Area& a) {
    a.proxy_ = broad_.CreateProxy(Placed(a.synced_center_, a.synced_half_).box(), &a);
    keep_fat_box(a);
    new_records_ = true;
}

void PhysicsWorld::keep_fat_box(Area& a) {
    const b2AABB& fat = broad_.GetFatAABB(a.proxy_);
    a.fat_low_ = {fat.lowerBound.x, fat.lowerBound.y};
    a.fat_high_ = {fat.upperBound.x, fat.upperBound.y};
}

bool PhysicsWorld::boxes_touch(Vec2 center_a, Vec2 half_a, Vec2 center_b, Vec2 half_b) {
    // The gap between the boxes without their skins, in doubles so that its own rounding is negligible.
    const double gx =
        std::max(0.0, std::abs(double{center_a.x} - center_b.x) - (double{half_a.x} + half_b.x));
    const double gy =
        std::max(0.0, std::abs(double{center_a.y} - center_b.y) - (double{half_a.y} + half_b.y));
    const double gap2 = gx * gx + gy * gy;
    // Box2D measures the gap in floats (GJK on the corners placed in the world): near the skin distance its
    // answer can differ from the exact one by a few units in the last place of the coordinates, and there
    // its answer is the one that counts.
    const double skin = 2.0 * b2_polygonRadius;
    const double reach = std::max({std::abs(center_a.x), std::abs(center_a.y), std::abs(center_b.x),
                                   std::abs(center_b.y), half_a.x + half_b.x, half_a.y + half_b.y});
    const double band = 1e-4 + 1e-5 * reach;
    if (band < skin && gap2 < (skin - band) * (skin - band)) return true;
    if (gap2 > (skin + band) * (skin + band)) return false;
    Placed pa(center_a, half_a);
    Placed pb(center_b, half_b);
    return b2TestOverlap(&pa.shape, 0, &pb.shape, 0, pa.xf, pb.xf);
}

void PhysicsWorld::drop_edge(Area& side, std::uint32_t at) {
    side.edges_[at] = {nullptr, gone};
    ++side.edge_gaps_;
    while (!side.edges_.empty() && !side.edges_.back().other) {
        side.edges_.pop_back();
        --side.edge_gaps_;
    }
    if (side.edge_gaps_ <= side.edges_.size() / 2) return;
    // Close the blanks, keeping the order; each record learns where its edges went.
    std::uint32_t kept = 0;
    for (const Area::Edge& e : side.edges_) {
        if (!e.other) continue;
        Record& r = records_[e.record];
        (r.a == &side ? r.edge_a : r.edge_b) = kept;
        side.edges_[kept++] = e;
    }
    side.edges_.resize(kept);
    side.edge_gaps_ = 0;
}

void PhysicsWorld::destroy_record(std::uint32_t i, bool report) {
    Record& r = records_[i];
    if (r.touching && !ending_told(r) && report) exits_.push_back({r.a, r.b});
    if (r.touching) lost_touch(r);
    order_[r.place] = gone;
    ++gaps_;
    drop_edge(*r.a, r.edge_a);
    drop_edge(*r.b, r.edge_b);
    r = Record{};
    free_.push_back(i);
    --record_count_;
}

void PhysicsWorld::destroy_records(Area& a, bool report) {
    // Newest first, as a body walks its contacts (the last edge is never a blank).
    while (!a.edges_.empty()) destroy_record(a.edges_.back().record, report);
}

// Whether a and b have a record. Looking through the shorter list of edges costs its length; on a crowded
// board that is long and every new pair of a moved proxy would pay it, so once the area they share is
// known its partners are marked and each later pair costs one look.
bool PhysicsWorld::paired(Area& a, Area& b) {
    if (hub_ == &a || hub_ == &b) return (hub_ == &a ? b : a).mark_ == stamp_;
    constexpr size_t few = 16;
    Area* shared = nullptr;
    for (Area* c : hub_candidates_)
        if (c && (c == &a || c == &b)) shared = c;
    hub_candidates_[0] = &a;
    hub_candidates_[1] = &b;
    if (shared && shared->edges_.size() > few) {
        hub_ = shared;
        ++stamp_;
        for (const Area::Edge& e : shared->edges_)
            if (e.other) e.other->mark_ = stamp_;
        return (hub_ == &a ? b : a).mark_ == stamp_;
    }
    const Area& fewer = a.edges_.size() <= b.edges_.size() ? a : b;
    const Area* other = &fewer == &a ? &b : &a;
    for (const Area::Edge& e : fewer.edges_)
        if (e.other == other) return true;
    return false;
}

void PhysicsWorld::AddPair(void* pa, void* pb) {
    Area* a = static_cast<Area*>(pa);
    Area* b = static_cast<Area*>(pb);
    if (a == b || paired(*a, *b)) return;
    std::uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
    }
    records_[i] = Record{a,
                         b,
                         static_cast<std::uint32_t>(order_.size()),
                         static_cast<std::uint32_t>(a->edges_.size()),
                         static_cast<std::uint32_t>(b->edges_.size()),
                         false};
    order_.push_back(i);
    a->edges_.push_back({b, i});
    b->edges_.push_back({a, i});
    if (hub_ == a) b->mark_ = stamp_;
    if (hub_ == b) a->mark_ = stamp_;
    ++record_count_;
}

void PhysicsWorld::sync_area(Area& a) {
    GameObject& o = a.game_object();
    if (!a.body_ && o.destroy_pending()) return;
    bool want = live(a);
    if (!a.body_) {
        if (!want) return;
        a.body_ = true;  // placed at the origin until its box is known
        a.body_enabled_ = true;
        wake(a);
        a.synced_center_ = {};
        changed_ = true;
    }
    if (want != a.body_enabled_) {
        if (want) {
            if (a.shaped_) put_in(a);
        } else {
            // Switching off ends its overlaps at once.
            if (a.proxy_ >= 0) broad_.DestroyProxy(a.proxy_);
            a.proxy_ = -1;
            destroy_records(a, !silent_);
        }
        a.body_enabled_ = want;
        changed_ = true;
    }
    if (!want) return;

    const Transform& t = o.transform();
    Vec3 wp = t.position();
    Vec3 s = t.lossy_scale();
    Vec2 center{wp.x + a.offset_.x * s.x, wp.y + a.offset_.y * s.y};
    Vec2 half{std::max(min_half_extent, std::abs(a.size_.x * s.x) / 2),
              std::max(min_half_extent, std::abs(a.size_.y * s.y) / 2)};
    bool moved = false;
    if (!a.shaped_) {
        a.shaped_ = true;
        a.synced_half_ = half;
        put_in(a);
        moved = true;
    } else if (!(half == a.synced_half_)) {
        // Reshaped in place: its records and their touching state stay.
        a.synced_half_ = half;
        moved = true;
    }
    if (moved || !(center == a.synced_center_)) {
        a.synced_center_ = center;
        broad_.MoveProxy(a.proxy_, Placed(center, half).box(), b2Vec2(0, 0));
        keep_fat_box(a);
        wake(a);
        new_records_ = true;
        changed_ = true;
    }
}

void PhysicsWorld::sync() {
    // A change of parent or active flag may switch any area on or off: then every area is looked at.
    const bool all = synced_version_ != *hierarchy_version_;
    if (!all && stale_count_ == 0) return;
    synced_version_ = *hierarchy_version_;
    if (all) {
        trees_changed_ = true;  // pairs resting as one tree may have been parted
        changed_ = true;
    }
    const size_t n = areas_.size();
    for (size_t i = 0; i < n; ++i) {
        if (all) {
            if (i + prefetch_ahead < n) __builtin_prefetch(areas_[i + prefetch_ahead]);
            if (i + prefetch_ahead / 2 < n)
                __builtin_prefetch(&areas_[i + prefetch_ahead / 2]->game_object());
        } else if (!stale_[i]) {
            i = next_flagged(stale_, i);
            if (i == n) break;
        }
        stale_[i] = 0;
        sync_area(*areas_[i]);
    }
    stale_count_ = 0;
}

// As b2TestOverlap on two fat boxes.
bool PhysicsWorld::fat_boxes_meet(const Area& a, const Area& b) {
    return !(b.fat_low_.x - a.fat_high_.x > 0 || b.fat_low_.y - a.fat_high_.y > 0 ||
             a.fat_low_.x - b.fat_high_.x > 0 || a.fat_low_.y - b.fat_high_.y > 0);
}

void PhysicsWorld::close_gaps() {
    size_t kept = 0;
    for (std::uint32_t i : order_) {
        if (i == gone) continue;
        records_[i].place = static_cast<std::uint32_t>(kept);
        order_[kept++] = i;
    }
    order_.resize(kept);
    gaps_ = 0;
}

// Records of resting areas are left alone: nothing about them can have changed.
void PhysicsWorld::collide() {
    if (gaps_ > order_.size() / 2) close_gaps();
    touching_.clear();
    const bool trees_changed = trees_changed_;
    trees_changed_ = false;
    for (size_t k = order_.size(); k-- > 0;) {
        if (k >= prefetch_ahead && order_[k - prefetch_ahead] != gone)
            __builtin_prefetch(&records_[order_[k - prefetch_ahead]]);
        if (k >= prefetch_ahead / 2 && order_[k - prefetch_ahead / 2] != gone) {
            const Record& q = records_[order_[k - prefetch_ahead / 2]];
            __builtin_prefetch(q.a);
            __builtin_prefetch(q.b);
        }
        const std::uint32_t i = order_[k];
        if (i == gone) continue;
        Record& r = records_[i];
        if (r.a->awake_ || r.b->awake_) {
            if (!fat_boxes_meet(*r.a, *r.b)) {
                destroy_record(i, !silent_);
                continue;
            }
            bool touching =
                boxes_touch(r.a->synced_center_, r.a->synced_half_, r.b->synced_center_, r.b->synced_half_);
            if (r.touching && !touching) {
                if (!ending_told(r) && !silent_) exits_.push_back({r.a, r.b});
                lost_touch(r);
            }
            r.touching = touching;
            // A pair parted only for a moment (a card pushed to and fro between two others, say) goes on
            // where it was: its record lasts while the boxes stay near.
            if (touching && r.resting) {
                // Parted from one tree, or pushed closer: its stays resume.
                const float now = apart(r);
                if (!r.a->settles_ || !r.b->settles_ ||
                    (r.told ? now < rest_floor || !crowded(r) : !kin(r))) {
                    r.resting = false;
                    r.watch_steps = 0;
                }
            }
        } else if (trees_changed && r.resting && !r.told && !kin(r)) {
            r.resting = false;  // parted without moving (a fight takes a card's riders off, say)
            r.watch_steps = 0;
        }
        if (r.touching && !r.resting) touching_.push_back(i);
    }
}

// How far apart a pair's boxes lie, along the axis where they are furthest apart, as a share of the
// distance at which they would only just meet: 0 on one spot, 1 edge to edge.
float PhysicsWorld::apart(const Record& r) {
    const Vec2 d = r.a->synced_center_ - r.b->synced_center_;
    const Vec2 reach = r.a->synced_half_ + r.b->synced_half_;
    return std::max(std::abs(d.x) / reach.x, std::abs(d.y) / reach.y);
}

// One area's object carries the other's: the two move together and can never part.
bool PhysicsWorld::kin(const Record& r) {
    const Transform& ta = r.a->game_object().transform();
    const Transform& tb = r.b->game_object().transform();
    return ta.is_child_of(tb) || tb.is_child_of(ta);
}

// A card that lost a neighbour may have room now: its pairs at rest are looked at again.
void PhysicsWorld::lost_touch(const Record& r) {
    if (!r.a->settles_ || !r.b->settles_) return;
    wake(*r.a);
    wake(*r.b);
    changed_ = woke_ = true;
}

int PhysicsWorld::crowd(Area& a) {
    if (a.crowd_step_ == steps_) return a.crowd_;
    int n = 0;
    for (const Area::Edge& e : a.edges_) {
        if (!e.other) continue;
        const Record& r = records_[e.record];
        if (r.touching && e.other->settles_ && !kin(r) && ++n >= hemmed_in) break;
    }
    a.crowd_step_ = steps_;
    a.crowd_ = static_cast<std::uint8_t>(n);
    return n;
}

bool PhysicsWorld::crowded(const Record& r) {
    return crowd(*r.a) >= hemmed_in || crowd(*r.b) >= hemmed_in;
}

// Counts a touching pair's steps; at the end of each watch, whether it got nowhere and may rest (and
// whether it is told so).
bool PhysicsWorld::comes_to_rest(Record& r) {
    if (!r.a->settles_ || !r.b->settles_) {
        r.watch_steps = 0;
        r.stalls = 0;
        return false;
    }
    const float now = apart(r);
    if (now >= light_touch) {
        if (!crowded(r)) return false;
        r.watch_steps = 0;
        r.apart = now;
        r.told = true;
        return true;
    }
    if (r.watch_steps == 0) r.apart = now;
    if (++r.watch_steps < watch_steps) return false;
    r.watch_steps = 0;
    if (kin(r)) {
        r.told = false;  // nothing pushed it: nothing to stop
        return true;
    }
    if (now - r.apart >= min_progress || !crowded(r)) return false;
    if (now < std::max(rest_floor, rest_apart - give * static_cast<float>(r.stalls))) {
        if (r.stalls < 255) ++r.stalls;
        return false;
    }
    r.apart = now;
    r.told = true;
    return true;
}

// An area that has not moved for half a second of steps rests: its records are no longer tested.
void PhysicsWorld::rest() {
    const float h = static_cast<float>(Scene::fixed_step);
    for (size_t i = awake_.size(); i-- > 0;) {
        Area* a = awake_[i];
        if (!a->body_enabled_) continue;  // a switched-off area keeps its clock until it is back
        a->sleep_time_ += h;
        if (a->sleep_time_ < b2_timeToSleep) continue;
        a->sleep_time_ = 0;
        drop_awake(i);
    }
}

void PhysicsWorld::step() {
    const float h = static_cast<float>(Scene::fixed_step);
    // Same integration as Box2D's solver: damping first, then position. In list order: a body may carry
    // others on its object's children.
    for (size_t i = 0; moving_count_ > 0 && i < bodies_.size(); ++i) {
        if (!moving_[i]) {
            i = next_flagged(moving_, i);
            if (i == bodies_.size()) break;
        }
        // Body, then its object's flags and place, then its areas, which the move queues for the sync.
        if (i + prefetch_ahead < bodies_.size() && moving_[i + prefetch_ahead])
            __builtin_prefetch(bodies_[i + prefetch_ahead]);
        if (i + prefetch_ahead / 2 < bodies_.size() && moving_[i + prefetch_ahead / 2]) {
            const GameObject& o = bodies_[i + prefetch_ahead / 2]->game_object();
            __builtin_prefetch(&o);
            __builtin_prefetch(&o.transform().areas_);
        }
        if (i + prefetch_ahead / 4 < bodies_.size() && moving_[i + prefetch_ahead / 4])
            __builtin_prefetch(bodies_[i + prefetch_ahead / 4]->game_object().transform().areas_);
        Body* b = bodies_[i];
        if (b->velocity_ == Vec2{}) {
            moving_[i] = 0;
            --moving_count_;
            continue;
        }
        GameObject& o = b->game_object();
        if (!o.active_in_hierarchy()) continue;
        b->velocity_ = b->velocity_ * (1.0f / (1.0f + h * b->linear_damping));
        Vec3 p = o.transform().position();
        p.x += b->velocity_.x * h;
        p.y += b->velocity_.y * h;
        o.transform().set_position(p);
    }
    sync();
    // A step in which no box changed would find what the last one found; skipping it keeps a resting
    // board cheap. Stays are still reported from the records.
    if (changed_) {
        if (new_records_) {
            broad_.UpdatePairs(this);
            hub_ = hub_candidates_[0] = hub_candidates_[1] = nullptr;
            new_records_ = false;
        }
        collide();
        rest();
        changed_ = woke_;  // areas woken while it ran are looked at next step
        woke_ = false;
    }
    ++steps_;
    const size_t m = touching_.size();
    size_t kept = 0;  // pairs that came to rest leave the list
    for (size_t k = 0; k < m; ++k) {
        // Each pair reaches from its record into two areas, their objects, the objects' behaviour lists and
        // behaviours, each a cache miss on a large board: fetched in stages, one link a stage, a few pairs
        // ahead (a record ended since the list was made is blank).
        if (k + 2 * prefetch_ahead < m) __builtin_prefetch(&records_[touching_[k + 2 * prefetch_ahead]]);
        if (k + prefetch_ahead + prefetch_ahead / 2 < m) {
            const Record& q = records_[touching_[k + prefetch_ahead + prefetch_ahead / 2]];
            __builtin_prefetch(q.a);
            __builtin_prefetch(q.b);
        }
        if (k + prefetch_ahead < m) {
            const Record& q = records_[touching_[k + prefetch_ahead]];
            if (q.a) {
                prefetch_object(q.a->game_object());
                prefetch_object(q.b->game_object());
            }
        }
        if (k + prefetch_ahead * 3 / 4 < m) {
            const Record& q = records_[touching_[k + prefetch_ahead * 3 / 4]];
            if (q.a) {
                prefetch_lists(q.a->game_object());
                prefetch_lists(q.b->game_object());
            }
        }
        if (k + prefetch_ahead / 2 < m) {
            const Record& q = records_[touching_[k + prefetch_ahead / 2]];
            if (q.a) {
                prefetch_first_behaviour(q.a->game_object());
                prefetch_first_behaviour(q.b->game_object());
            }
        }
        const std::uint32_t i = touching_[k];
        Record& rec = records_[i];
        if (!rec.touching) continue;  // ended since the list was made
        if (!live(*rec.a) || !live(*rec.b)) {
            touching_[kept++] = i;
            continue;
        }
        if (comes_to_rest(rec)) {
            rec.resting = true;
            if (rec.told && rec.reported && !silent_) exits_.push_back({rec.a, rec.b});
            rec.reported = false;
            continue;
        }
        touching_[kept++] = i;
        rec.reported = true;
        // Copied: a callback never changes the records, but it may add areas, which may grow the pool.
        Record r = rec;
        report(*r.a, *r.b, true);
        report(*r.b, *r.a, true);
    }
    touching_.resize(kept);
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
    query(broad_, p, [&](Area* a) {
        Placed box(a->synced_center_, a->synced_half_);
        if (!box.shape.TestPoint(box.xf, to_b2(p))) return true;
        if (!live(*a) || a->game_object().layer != layer) return true;
        found = a;
        return false;
    });
    return found;
}

void PhysicsWorld::areas_at(Vec2 p, std::vector<Area*>& out) {
    out.clear();
    query(broad_, p, [&](Area* a) {
        Placed box(a->synced_center_, a->synced_half_);
        if (box.shape.TestPoint(box.xf, to_b2(p)) && live(*a)) out.push_back(a);
        return true;
    });
}

void PhysicsWorld::areas_in(Vec2 center, Vec2 half, std::vector<Area*>& out) {
    out.clear();
    struct Query {
        const b2BroadPhase& broad;
        Vec2 center, half;
        std::vector<Area*>& out;
        bool QueryCallback(int32 id) {
            Area* a = static_cast<Area*>(broad.GetUserData(id));
            const Vec2 d = a->synced_center_ - center;
            const Vec2 reach = a->synced_half_ + half;
            if (std::abs(d.x) < reach.x && std::abs(d.y) < reach.y && live(*a)) out.push_back(a);
            return true;
        }
    };
    Query q{broad_, center, half, out};
    b2AABB box;
    box.lowerBound = to_b2(center - half);
    box.upperBound = to_b2(center + half);
    broad_.Query(&q, box);
}

}  // namespace eng
