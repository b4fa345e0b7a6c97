#pragma once
#include <box2d/b2_broad_phase.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/physics.h"

namespace eng {

// Sensor areas of one scene and the overlaps between them, kept the way Box2D keeps sensor contacts: each
// live area has a proxy in Box2D's broad phase (a fattened box that is put in again only when the area
// leaves it), a record exists for every pair whose fat boxes overlap, and the records of areas moved in the
// last half second are tested again at each step with Box2D's own overlap test. Records are listed newest
// first, as Box2D lists its contacts, so callbacks come in the order they always have. Body velocities are
// integrated here into their objects' world positions.
class PhysicsWorld {
  public:
    // hierarchy_version: the scene's count of parent and active changes; when it moves, any area may have
    // been switched on or off, so the next sync looks at all of them.
    explicit PhysicsWorld(const std::uint64_t& hierarchy_version) : hierarchy_version_(&hierarchy_version) {}
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void add_area(Area& a);
    void add_body(Body& b);
    void remove_area(Area& a);
    void remove_body(Body& b);

    // Puts the world box of every area that moved or changed since the last sync into the broad phase, in
    // the order of the area list. Runs every frame, so point tests see this frame's positions.
    void sync();
    // The transform of an object with areas (first of its list) became stale: they are synced again.
    static void moved(Area& first);
    void queue(Area& a);
    // The area stopped settling: its pairs at rest are looked at again at the next step.
    void unsettle(Area& a);
    void start_moving(Body& b);
    // Fixed steps of 0.02 s covering dt of frame time, each: integrate velocities, sync, bring the records
    // of moved areas up to date, then overlap-stay for every touching pair and overlap-exit for every pair
    // that stopped touching.
    void frame(double dt);

    Area* overlap_point(Vec2 p, std::string_view layer);
    // Every live area whose box contains p, into out (cleared first).
    void areas_at(Vec2 p, std::vector<Area*>& out);
    // Every live area whose box overlaps the given one (more than an edge), into out (cleared first).
    void areas_in(Vec2 center, Vec2 half, std::vector<Area*>& out);
    size_t touching_pairs() const { return touching_.size(); }

    // Takes the area out before its object is freed; the ended overlaps are queued and delivered by
    // deliver_exits() to the partners that stay.
    void release_area(Area& a);
    void deliver_exits();

    // When set, removals report nothing (the scene is being torn down).
    void set_silent(bool s) { silent_ = s; }
    int steps() const { return steps_; }
    size_t area_count() const { return areas_.size(); }
    size_t record_count() const { return record_count_; }

    // Called by the broad phase for every new pair of fat boxes.
    void AddPair(void* a, void* b);

    // Box2D's overlap test of two boxes with their polygon skins (b2TestOverlap), answered from the gap
    // between the boxes wherever it is clearly inside or outside the skin distance.
    static bool boxes_touch(Vec2 center_a, Vec2 half_a, Vec2 center_b, Vec2 half_b);

  private:
    struct Record {
        Area* a = nullptr;
        Area* b = nullptr;
        std::uint32_t place = 0;   // in order_
        std::uint32_t edge_a = 0;  // in a's edges_ and b's
        std::uint32_t edge_b = 0;
        bool touching = false;
        // Settling pairs: at rest (stays held back), whether it was told it ended then (else it hears the
        // end when it comes), how far apart it was when its current watch began or it came to rest, and the
        // steps of the watch.
        bool resting = false;
        bool told = false;
        bool reported = false;    // stays were reported since it last came to rest
        std::uint8_t stalls = 0;  // watches it got nowhere without its boxes' middles clear
        std::uint16_t watch_steps = 0;
        float apart = 0;
    };
    static constexpr std::uint32_t gone = ~std::uint32_t{0};
    struct Exit {
        Area* a;
        Area* b;
    };
    void sync_area(Area& a);
    void step();
    void collide();
    void rest();
    void destroy_record(std::uint32_t i, bool report);
    void close_gaps();
    void drop_edge(Area& side, std::uint32_t at);
    bool paired(Area& a, Area& b);
    void destroy_records(Area& a, bool report);
    void put_in(Area& a);
    void keep_fat_box(Area& a);
    void wake(Area& a);
    void drop_awake(size_t slot);
    static bool live(const Area& a);
    static bool fat_boxes_meet(const Area& a, const Area& b);
    static float apart(const Record& r);
    static bool kin(const Record& r);
    // How many settling boxes outside its own tree an area touches (counted up to hemmed_in, once a step).
    int crowd(Area& a);
    bool crowded(const Record& r);
    void lost_touch(const Record& r);
    static bool ending_told(const Record& r) { return r.resting && r.told; }
    bool comes_to_rest(Record& r);

    b2BroadPhase broad_;
    std::vector<Area*> areas_;
    std::vector<char> stale_;  // beside areas_: moved or changed since its last sync
    size_t stale_count_ = 0;
    const std::uint64_t* hierarchy_version_;
    std::uint64_t synced_version_ = 0;
    std::vector<Body*> bodies_;
    std::vector<char> moving_;  // beside bodies_: given a velocity, and not yet seen at rest
    size_t moving_count_ = 0;
    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    // Records in the order they were made, `gone` where one ended; walked from the back, newest first. An
    // array rather than a linked list so that a walk can fetch ahead.
    std::vector<std::uint32_t> order_;
    size_t gaps_ = 0;
    // While the broad phase hands over new pairs (those of one moved proxy come one after another): the
    // area they share, whose partners carry mark_ == stamp_, and the two areas of the pair before.
    Area* hub_ = nullptr;
    Area* hub_candidates_[2] = {nullptr, nullptr};
    std::uint64_t stamp_ = 0;
    size_t record_count_ = 0;
    // The touching records in list order, as the last collide() left them; a record ended since has its
    // touching flag cleared, and only collide() makes records touch.
    std::vector<std::uint32_t> touching_;
    std::vector<Exit> exits_;
    std::vector<Area*> awake_;  // every area with awake_ set, so resting ones are never visited
    double accumulator_ = 0;
    int steps_ = 0;
    bool silent_ = false;
    bool changed_ = false;        // a box was made, moved, reshaped or switched since the last step
    bool new_records_ = false;    // the broad phase holds moved proxies to pair up
    bool trees_changed_ = false;  // a parent or active flag changed since the last collide()
    bool woke_ = false;           // collide() woke areas whose pairs at rest it must look at again
};

}  // namespace eng
