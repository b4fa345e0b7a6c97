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
class Area : public Component {
  public:
    Vec2 size{1, 1};
    Vec2 offset{};
    bool enabled = true;
    ~Area() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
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
    std::vector<Edge> edges_;  // its overlap records, oldest first
};

// Dynamic body, gravity off. The game sets velocity; the fixed step integrates it into the position of
// the body's object. linear_damping slows it down (units of 1/s).
class Body : public Component {
  public:
    Vec2 velocity{};
    float linear_damping = 0;
    ~Body() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::size_t slot_ = 0;
};

class Physics {
  public:
    explicit Physics(PhysicsWorld& w) : world_(w) {}
    // First enabled area of that layer whose box contains p (a zero-size query, never a zero-length ray).
    Area* overlap_point(Vec2 p, std::string_view layer) const;

  private:
    PhysicsWorld& world_;
};

}  // namespace eng
