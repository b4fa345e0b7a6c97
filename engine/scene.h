#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace eng {

class Audio;
class Assets;
class Prefs;
class Dispatcher;
class Http;
class Engine;

// Platform services a scene can reach; owned by the application, they outlive every scene.
struct Services {
    Assets* assets = nullptr;
    Prefs* prefs = nullptr;
    Audio* audio = nullptr;
    Dispatcher* dispatcher = nullptr;
    Http* http = nullptr;
    Engine* engine = nullptr;  // scene loads, quitting, target frame rate; none in bare tests
};

// Owns the objects of one scene and runs its frame loop, in this order:
//   pointer events; fixed physics steps of 0.02 s (velocities integrate, then overlap-stay and
//   overlap-exit); start() of new behaviours; update(dt) of active behaviours; routines whose wait has
//   elapsed; tweens; deferred destruction.
// The update walk visits behaviours in the order they were added, and only awake ones: a resting behaviour
// (Behaviour::rest) and one whose object is inactive leave it until woken or activated, then update in
// their old place.
// The scene graph never changes under its own walk: an object made during a frame exists at once (awake()
// has run, find() sees it) but joins the walk on the next frame; destruction waits for the frame's end.
class Scene {
  public:
    using Builder = std::function<GameObject&(Scene&)>;

    Scene(std::string name, Services services, std::uint64_t seed);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const Services& services() const { return services_; }

    // A new empty object, active, at the origin (or as a child of parent at local origin).
    GameObject& create(std::string name, Transform* parent = nullptr);
    // Holds back the next n serials for objects an owner makes later, only when first needed, so that making
    // them late moves no other object's serial; returns the first one held.
    std::uint64_t keep_serials(std::uint64_t n);
    // create() with a serial held by keep_serials(); a serial that was never held is refused.
    GameObject& create_kept(std::uint64_t serial, std::string name, Transform* parent = nullptr);

    // Templates build an object tree; instantiate places it and calls awake() of every behaviour in it.
    void add_template(std::string name, Builder builder);
    bool has_template(std::string_view name) const;
    GameObject& instantiate(std::string_view template_name, Vec3 world_pos, Transform* parent = nullptr);
    // Calls awake() on behaviours added by hand after create(); instantiate does this itself.
    void awake_tree(GameObject& root);

    // Removes the object and its subtree at the end of the frame, or after delay seconds of frame time.
    // Its routines and tweens end, its areas leave physics (partners get on_overlap_exit), input captures
    // drop and Refs read none; no on_disable is called on the way out.
    void destroy(GameObject& obj, double delay = 0);

    // Moves a root object to the start of the roots: among screen objects it draws first, under every other
    // root, and takes presses only where no other does.
    void send_to_back(GameObject& root);

    GameObject* find(std::string_view name) const;  // first object with that name, active or not
    std::vector<GameObject*> roots() const;
    // The same roots without a copy, in the order they became roots (renderers walk this every frame).
    const std::vector<GameObject*>& root_objects() const;
    size_t object_count() const;

    RoutineId start_routine(Behaviour& owner, Routine routine);
    void stop_routine(RoutineId id);
    void stop_routines(Behaviour& owner);
    bool routine_running(RoutineId id) const;
    // Runs fn after `seconds` of frame time, unless the owner is deactivated or destroyed first.
    RoutineId after(Behaviour& owner, double seconds, std::function<void()> fn);

    Tweens& tweens() { return tweens_; }
    Physics& physics() { return physics_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Camera* main_camera() const;
    void set_main_camera(Camera* cam);
    // Takes a press that hits no screen control and no area (the empty board), so that nothing needs a
    // board-sized area that every card would overlap.
    void set_pointer_fallback(GameObject* obj);

    // Frozen, the scene stands still as a phone app does under a full-screen advert: its clock, routines,
    // tweens, physics and delayed removals hold; only behaviours that run while frozen update and take
    // presses (a drag under way gets no more moves, its release still arrives). Work handed to when_thawed
    // while frozen runs at the start of the first frame after the thaw, in order; unfrozen it runs at once.
    void set_frozen(bool frozen);
    bool frozen() const { return frozen_; }
    void when_thawed(std::function<void()> fn);

    double time() const { return time_; }
    std::uint64_t frame_count() const { return frame_count_; }
    // The dt the last unfrozen frame gave its updates (1/60 before the first): what pointer calls step with.
    float update_dt() const { return update_dt_; }

    // The watched objects (GameObject::watch_changes) changed since the last call, each once, and the
    // watched objects freed since (addresses only: never to be followed). Starts a new round.
    void take_changes(std::vector<const GameObject*>& changed, std::vector<const GameObject*>& gone);
    // Bumped when the roots or their order change, or a root is activated, deactivated, destroyed or given a
    // component.
    std::uint64_t roots_version() const { return roots_version_; }

    // Wakes every behaviour that rests (Behaviour::rest), for a change that may give all of them work.
    void wake_resting();
    // Behaviours the next frame's walk will update or look at: not resting, not found inactive.
    size_t awake_behaviours() const;

    // One frame of dt seconds (headless runs use exactly 1/60).
    void frame(float dt);

    // Front-most object under the pointer that takes presses: screen controls, then world areas. Layouts and
    // dumps ask it what a press at a point would reach.
    GameObject* pointer_target(Vec2 screen_px);
    // pointer_target of each point in turn, with one walk of the screen controls for all of them.
    std::vector<GameObject*> pointer_targets(const std::vector<Vec2>& screen_px);

    static constexpr double fixed_step = 0.02;
    static constexpr double time_tolerance = 1e-6;

  private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    friend class Input;
    friend class Engine;

    // awake() and on_enable() if they have not run, then start(): a behaviour's first frame.
    static void start_now(Behaviour& b);
    void on_component_added(GameObject& obj, Component& c);
    void on_parent_changed(GameObject& obj, Transform* old_parent, bool was_active);
    void on_active_changed(GameObject& obj, bool was_active);
    void destroy_pending_objects();
    void frozen_frame(float dt);
    // Updates the awake behaviours in the order they were added; frozen, only those that run while frozen.
    void walk_behaviours(float dt, bool frozen);
    void rest_behaviour(Behaviour& b, bool until_moved, float up_to_dt);
    void wake_for_dt(float dt);
    void wake_behaviour(Behaviour& b);
    void wake_moved(GameObject& obj);
    void collect_subtree(GameObject& o);
    // Marks the object and those above it as holding screen controls: the order of the controls may change.
    void note_screen_holder(GameObject& o);
    // Every object with a ScreenRect, shown or not, in drawing order.
    const std::vector<GameObject*>& screen_controls();
    GameObject& create_with(std::uint64_t serial, std::string name, Transform* parent);

    struct Impl;
    std::string name_;
    Services services_;
    // Before impl_: objects freed while the scene goes may still list themselves.
    std::vector<const GameObject*> changes_, gone_;
    std::uint32_t change_round_ = 1;
    bool keep_changes_ = true;  // not while the scene is torn down
    std::uint64_t roots_version_ = 1;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<TweenSystem> tween_system_;
    std::unique_ptr<PhysicsWorld> physics_world_;
    Tweens tweens_;
    Physics physics_;
    Input input_;
    Random random_;
    double time_ = 0;
    std::uint64_t frame_count_ = 0;
    float update_dt_ = 1.0f / 60.0f;
    bool frozen_ = false;
    std::vector<std::function<void()>> thawed_;
    std::uint64_t hierarchy_version_ = 1;  // bumped by every change of parent or active flag
    std::uint64_t screen_version_ = 1;     // bumped when the screen controls or their order may change
};

}  // namespace eng
