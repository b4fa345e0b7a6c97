#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class PhysicsWorld;

// Box-shaped sensor area on the object's layer. Overlaps are reported at every fixed step (0.02 s) to every
// behaviour of both objects through on_overlap_stay, and once through on_overlap_exit when they end.
// Size, offset and the switch go through setters so that the world looks again only at areas that changed.
//
// Areas that settle (both of a pair) are things the game pushes apart while they overlap. On a crowded
// board some pairs can never get apart: a pair where one box is hemmed in by several others that settle,
// whose boxes have not drawn apart over half a second of steps (or barely overlap), with each box's middle
// clear of the other, comes to rest. It hears on_overlap_exit then and no more stays, until it is pushed
// closer again or neither box is hemmed in any more (then its stays resume) or it ends (then nothing more
// is said). With room around them, pairs push on until they are apart.
// A pair where one object carries the other (they move as one) rests after a while without a word, and
// hears of the end when it comes; taken out of that tree, its stays resume. An area the game moves itself
// (a card in flight or dragged) should not settle meanwhile: its pairs would find they got nowhere.
class Area : public Component {
  public:
    Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    ~Area() override;
    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    Vec2 offset() const { return offset_; }
    void set_offset(Vec2 o);
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool settles() const { return settles_; }
    // Switched off, its pairs are plain ones again at once; switched on, each starts its watch afresh.
    void set_settles(bool on);

  private:
    friend class PhysicsWorld;
    void changed();
    Vec2 size_{1, 1};
    Vec2 offset_{};
    bool enabled_ = true;
    bool settles_ = false;
    PhysicsWorld* world_ = nullptr;
    Area* next_on_object_ = nullptr;  // the object's transform lists its areas
    // The box last put into the broad phase, kept here so the per-step sync reads one object.
    Vec2 synced_center_{};
    Vec2 synced_half_{};
    Vec2 fat_low_{};  // its proxy's fattened box, as the broad phase last stored it
    Vec2 fat_high_{};
    std::size_t slot_ = 0;
    std::size_t awake_slot_ = 0;
    int proxy_ = -1;        // in the broad phase while enabled
    float sleep_time_ = 0;  // steps without a move add up; at half a second its overlaps rest
    bool body_ = false;     // placed once it was first live; kept while switched off
    bool shaped_ = false;   // its box was put in at least once
    bool body_enabled_ = false;
    bool awake_ = false;  // moved lately: its overlaps are looked at again each step
    struct Edge {
        Area* other;  // kept beside the record so a new pair is checked without visiting the records
        std::uint32_t record;
    };
    std::vector<Edge> edges_;  // its overlap records, oldest first; an ended one leaves a blank
    std::uint32_t edge_gaps_ = 0;
    std::uint64_t mark_ = 0;  // paired with the area whose new pairs are being sorted out
    int crowd_step_ = -1;     // the step crowd_ was counted at
    std::uint8_t crowd_ = 0;  // settling boxes it touched then, up to the count that hems it in
};

// Dynamic body, gravity off. The game sets velocity; the fixed step integrates it into the position of
// the body's object. linear_damping slows it down (units of 1/s). Only bodies given a velocity are visited.
class Body : public Component {
  public:
    float linear_damping = 0;
    Body() = default;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    ~Body() override;
    Vec2 velocity() const { return velocity_; }
    void set_velocity(Vec2 v);
    // A push for this step: pushes given in one step add up, and the velocity becomes their average, so a
    // body pushed from several sides goes the way they push it on balance.
    void push(Vec2 v);

  private:
    friend class PhysicsWorld;
    Vec2 velocity_{};
    Vec2 push_sum_{};
    int push_step_ = -1;
    int push_count_ = 0;
    PhysicsWorld* world_ = nullptr;
    std::size_t slot_ = 0;
};

class Physics {
  public:
    explicit Physics(PhysicsWorld& w) : world_(w) {}
    // First enabled area of that layer whose box contains p (a zero-size query, never a zero-length ray).
    Area* overlap_point(Vec2 p, std::string_view layer) const;
    // Every live area whose box (as last synced) overlaps the box of that centre and half size, into out
    // (cleared first); boxes that only share an edge do not count.
    void areas_in(Vec2 center, Vec2 half, std::vector<Area*>& out) const;
    // Touching pairs whose stays are reported at each step (pairs at rest left out).
    size_t touching_pairs() const;

  private:
    PhysicsWorld& world_;
};

}  // namespace eng
