#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/physics.h"

namespace eng {

// Box2D world of one scene. Every Area is a dynamic body with gravity off carrying one sensor box, so that
// areas report each other; Body velocities are integrated here into their objects' world positions. Box2D
// only ever sees positions pushed in by sync(); it never moves an object itself.
class PhysicsWorld : private b2ContactListener {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void add_area(Area& a);
    void add_body(Body& b);
    void remove_area(Area& a);
    void remove_body(Body& b);

    // Pushes every area's world box into Box2D (cheap for areas that did not move). Runs every frame, so
    // point tests see this frame's positions.
    void sync();
    // Fixed steps of 0.02 s covering dt of frame time, each: integrate velocities, sync, step Box2D, then
    // overlap-stay for every touching pair and overlap-exit for every pair that stopped touching.
    void frame(double dt);

    Area* overlap_point(Vec2 p, std::string_view layer);
    // Every live area whose box contains p, into out (cleared first).
    void areas_at(Vec2 p, std::vector<Area*>& out);

    // Takes the area out of Box2D before its object is freed; the ended overlaps are queued and delivered
    // by deliver_exits() to the partners that stay.
    void release_area(Area& a);
    void deliver_exits();

    // When set, removals report nothing (the scene is being torn down).
    void set_silent(bool s) { silent_ = s; }
    int steps() const { return steps_; }
    size_t area_count() const { return areas_.size(); }

  private:
    void EndContact(b2Contact* contact) override;
    void sync_area(Area& a);
    void step();
    static bool live(const Area& a);

    b2World world_{b2Vec2(0, 0)};
    std::vector<Area*> areas_;
    std::vector<Body*> bodies_;
    struct Exit {
        Area* a;
        Area* b;
    };
    std::vector<Exit> exits_;
    double accumulator_ = 0;
    int steps_ = 0;
    bool silent_ = false;
    bool changed_ = false;  // a box was made, moved, reshaped or switched since the last Box2D step
};

}  // namespace eng
