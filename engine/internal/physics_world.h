#pragma once
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/physics.h"

namespace eng {

// Sensor areas of one scene and the overlaps between them. Live areas sit in Box2D's dynamic AABB tree;
// only areas whose box changed are looked at again, so a resting board costs no pair tests. Overlaps
// follow Box2D's sensor rule (boxes with a skin of b2_polygonRadius, so boxes closer than twice that
// touch), and Body velocities are integrated here into their objects' world positions.
class PhysicsWorld {
  public:
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void add_area(Area& a);
    void add_body(Body& b);
    void remove_area(Area& a);
    void remove_body(Body& b);

    // Puts every area's world box into the tree (cheap for areas that did not move). Runs every frame, so
    // point tests see this frame's positions.
    void sync();
    // Fixed steps of 0.02 s covering dt of frame time, each: integrate velocities, sync, find the overlaps
    // of moved areas, then overlap-stay for every touching pair and overlap-exit for every pair that
    // stopped touching.
    void frame(double dt);

    Area* overlap_point(Vec2 p, std::string_view layer);
    // Every live area whose box contains p, into out (cleared first).
    void areas_at(Vec2 p, std::vector<Area*>& out);

    // Takes the area out of the tree before its object is freed; the ended overlaps are queued and
    // delivered by deliver_exits() to the partners that stay.
    void release_area(Area& a);
    void deliver_exits();

    // When set, removals report nothing (the scene is being torn down).
    void set_silent(bool s) { silent_ = s; }
    int steps() const { return steps_; }
    size_t area_count() const { return areas_.size(); }
    size_t overlap_count() const { return pairs_.size(); }

  private:
    struct Pair {
        Area* a;
        Area* b;
    };
    struct Exit {
        Area* a;
        Area* b;
    };
    void sync_area(Area& a);
    void step();
    void update_overlaps();
    void add_pair(Area& a, Area& b);
    // Removes pair i; queues its exit when report is set.
    void end_pair(std::uint32_t i, bool report);
    void untrack(Area& a, bool report);
    static bool live(const Area& a);

    b2DynamicTree tree_;
    std::vector<Area*> areas_;
    std::vector<Body*> bodies_;
    std::vector<Area*> moved_;
    std::vector<Pair> pairs_;
    std::vector<Area*> found_;  // scratch of tree queries
    std::vector<Exit> exits_;
    double accumulator_ = 0;
    int steps_ = 0;
    bool silent_ = false;
};

}  // namespace eng
