#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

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
    void* handle_ = nullptr;  // the backend's body; owned by PhysicsWorld
    PhysicsWorld* world_ = nullptr;
    // What was last pushed to the backend, kept here so the per-step sync reads one object.
    void* fixture_ = nullptr;
    Vec2 synced_center_{};
    Vec2 synced_half_{};
    std::size_t slot_ = 0;
    bool synced_enabled_ = false;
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
