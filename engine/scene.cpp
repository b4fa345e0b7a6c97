#include "engine/scene.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <typeinfo>

#include "engine/internal/physics_world.h"
#include "engine/internal/tween_system.h"
#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/render/screen.h"

namespace eng {

namespace {

Routine run_after(double seconds, std::function<void()> fn) {
    co_await wait(seconds);
    fn();
}

// What the scene does with a component of one class, found by casts once per class: a board of thousands
// of cards adds its components by the hundred thousand, and each failed cast compares class names.
struct ComponentRole {
    static constexpr std::ptrdiff_t none = PTRDIFF_MIN;
    enum Kind : unsigned char { Other, Area, Body, Camera, Screen };
    const std::type_info* type = nullptr;
    std::ptrdiff_t behaviour = none;  // where its Behaviour part starts, from the component's address
    Kind kind = Other;
};

ComponentRole role_of(Component& c) {
    thread_local std::vector<ComponentRole> known;
    // The game has dozens of component classes: a scan of them all for each of a board's components costs
    // more than the add itself, so recent classes are found by their address first.
    thread_local ComponentRole recent[64];
    const std::type_info* type = &typeid(c);
    ComponentRole& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % 64];
    if (slot.type == type) return slot;
    for (const ComponentRole& r : known)
        if (r.type == type) return slot = r;
    ComponentRole r;
    r.type = type;
    if (auto* b = dynamic_cast<Behaviour*>(&c))
        r.behaviour = reinterpret_cast<char*>(b) - reinterpret_cast<char*>(&c);
    else if (dynamic_cast<eng::Area*>(&c))
        r.kind = ComponentRole::Area;
    else if (dynamic_cast<eng::Body*>(&c))
        r.kind = ComponentRole::Body;
    else if (dynamic_cast<eng::Camera*>(&c))
        r.kind = ComponentRole::Camera;
    else if (dynamic_cast<eng::ScreenRect*>(&c))
        r.kind = ComponentRole::Screen;
    known.push_back(r);
    return slot = r;
}

bool wants_pointer(const GameObject& o) {
    for (const Behaviour* b : o.behaviours())
        if (b->wants_pointer()) return true;
    return false;
}

}  // namespace

struct Scene::Impl {
    struct RoutineSlot {
        RoutineId id = 0;
        Behaviour* owner = nullptr;
        Routine::Handle handle{};
        double deadline = 0;
        bool scheduled = false;  // deadline set by a wait: a tick counts on from it
        bool catch_up = false;   // the pending wait is a tick
        bool alive = true;
        bool running = false;
        bool kill = false;  // stopped while running: destroyed when it next suspends
    };
    struct Delayed {
        Ref<GameObject> object;
        double at;
    };

    std::vector<std::unique_ptr<GameObject>> objects;  // creation order
    std::vector<GameObject*> roots;
    std::map<std::string, Builder, std::less<>> templates;
    // The template made last: a board's load makes thousands of cards in a row. Entries are never erased,
    // so the place stays good.
    std::map<std::string, Builder, std::less<>>::iterator last_template = templates.end();
    std::uint64_t next_serial = 1;

    // The awake behaviours, in the order they were added (walk_order_). Resting ones and those of inactive
    // objects leave it, so a board at rest is not looked at every frame.
    std::vector<Behaviour*> walk;
    std::vector<Behaviour*> incoming;    // added during the frame; they join the walk on the next one
    std::vector<Behaviour*> to_start;    // in the walk but not started yet (their object was inactive)
    std::vector<Behaviour*> woken;       // join the walk where their order puts them when it next starts
    std::vector<Behaviour*> late;        // woken during the walk, ahead of it: they join it at its next step
    std::vector<Behaviour*> merged;      // the walk being rebuilt with the woken, kept for its capacity
    std::vector<Behaviour*> resting;     // every resting behaviour, at its rest_slot_
    std::vector<Behaviour*> dt_resting;  // those a longer frame wakes; some may have woken since
    float dt_floor = std::numeric_limits<float>::infinity();  // the least rest_dt_ among them
    std::uint64_t next_walk_order = 1;
    size_t walk_at = 0;  // the walk's place while it runs
    bool walking = false;
    bool tearing_down = false;

    // The screen controls in drawing order, as of screen_order_version.
    std::vector<GameObject*> screen_order;
    std::uint64_t screen_order_version = 0;

    std::vector<RoutineSlot> routines;  // ascending ids
    RoutineId next_routine = 1;

    std::vector<Ref<GameObject>> pending_destroy;
    std::vector<Delayed> delayed;
    std::vector<GameObject*> dying;
    std::vector<Area*> hits;

    Ref<Camera> main_camera;
    Ref<GameObject> pointer_fallback;

    RoutineSlot* find_routine(RoutineId id) {
        auto it = std::lower_bound(routines.begin(), routines.end(), id,
                                   [](const RoutineSlot& s, RoutineId v) { return s.id < v; });
        return it != routines.end() && it->id == id ? &*it : nullptr;
    }

    void end_routine(RoutineSlot& s) {
        if (!s.alive) return;
        if (s.running) {
            s.kill = true;
            return;
        }
        s.alive = false;
        if (s.handle) s.handle.destroy();
        s.handle = {};
        --s.owner->routine_count_;
    }

    // Resumes slot i and books its next wait; the vector may grow meanwhile, so the slot is found again.
    // A tick books from the deadline it was resumed for, so the overshoot of this frame is not lost.
    void resume(size_t i, double now) {
        Routine::Handle h = routines[i].handle;
        const double base = routines[i].scheduled ? routines[i].deadline : now;
        routines[i].running = true;
        h.resume();
        RoutineSlot& s = routines[i];
        s.running = false;
        if (h.done() || s.kill) {
            s.kill = false;
            end_routine(s);
        } else {
            const auto& p = h.promise();
            s.deadline = (p.catch_up ? base : now) + p.wait_seconds;
            s.scheduled = true;
            s.catch_up = p.catch_up;
        }
    }

    // Walks a subtree whose active-in-hierarchy state flipped; descendants inactive themselves keep theirs.
    // Deactivation ends routines before on_disable runs, so a routine never resumes on an inactive object.
    void flip_activation(GameObject& o, bool now, bool top) {
        if (!top && !o.active_self()) return;
        const auto& list = o.behaviours();
        for (size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (!now) stop_routines_of(*b);
            if (now) scene_wake(*b);
            if (now && b->in_walk_ && !b->started_ && !b->start_queued_) {
                b->start_queued_ = true;
                to_start.push_back(b);
            }
            if (!b->awoken_) continue;
            if (now)
                b->on_enable();
            else
                b->on_disable();
        }
        const auto& children = o.transform().children();
        for (size_t i = 0; i < children.size(); ++i) flip_activation(children[i]->game_object(), now, false);
    }

    // Set by the scene: waking needs the scene's own bookkeeping.
    Scene* owner = nullptr;
    void scene_wake(Behaviour& b) {
        if (b.state_ != Behaviour::Walk::Awake) owner->wake_behaviour(b);
    }

    void unrest(Behaviour& b) {
        Behaviour* last = resting.back();
        resting[b.rest_slot_] = last;
        last->rest_slot_ = b.rest_slot_;
        resting.pop_back();
    }

    void stop_routines_of(Behaviour& b) {
        if (b.routine_count_ == 0) return;
        for (RoutineSlot& s : routines)
            if (s.alive && s.owner == &b) end_routine(s);
    }
};

Scene::Scene(std::string name, Services services, std::uint64_t seed)
    : name_(std::move(name)),
      services_(services),
      impl_(std::make_unique<Impl>()),
      tween_system_(std::make_unique<TweenSystem>(seed ^ 0x9E3779B97F4A7C15ull)),
      physics_world_(std::make_unique<PhysicsWorld>(hierarchy_version_)),
      tweens_(*tween_system_),
      physics_(*physics_world_),
      random_(seed) {
    impl_->owner = this;
}

Scene::~Scene() {
    // Teardown calls no behaviour: routines and tweens are dropped, then the objects are freed.
    impl_->tearing_down = true;
    keep_changes_ = false;
    for (auto& s : impl_->routines)
        if (s.alive && s.handle) s.handle.destroy();
    impl_->routines.clear();
    tween_system_->clear();
    // The whole world goes: its areas need not leave it one by one.
    physics_world_.reset();
    impl_->walk.clear();
    impl_->incoming.clear();
    impl_->to_start.clear();
    impl_->woken.clear();
    impl_->resting.clear();
    impl_->dt_resting.clear();
    // Last made first, so children go before their parents. Each object is a cache miss on a large board:
    // fetch a few ahead.
    auto& objects = impl_->objects;
    for (size_t i = objects.size(); i-- > 0;) {
        if (i >= 8) __builtin_prefetch(objects[i - 8].get());
        if (i >= 6) {
            const GameObject& o = *objects[i - 6];
            __builtin_prefetch(o.components_.data());
            __builtin_prefetch(o.lifetime_.get());
        }
        if (i >= 4)
            for (const auto& c : objects[i - 4]->components_) __builtin_prefetch(c.get());
        objects[i].reset();
    }
    objects.clear();
}

// ---- objects ----

GameObject& Scene::create(std::string name, Transform* parent) {
    return create_with(impl_->next_serial++, std::move(name), parent);
}

GameObject& Scene::create_with(std::uint64_t serial, std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.serial_ = serial;
    ref.slot_ = impl_->objects.size();
    impl_->objects.push_back(std::move(obj));
    if (parent && !parent->owner_.leaving_ && &parent->owner_.scene_ == this) {
        // A new object has no children, behaviours or place of its own yet: hanging it under its parent
        // changes nothing but the parent's list, so a board of thousands skips the checks of a move.
        Transform& t = ref.transform();
        t.parent_ = parent;
        parent->children_.push_back(&t);
        ++hierarchy_version_;
        return ref;
    }
    impl_->roots.push_back(&ref);
    ++roots_version_;
    if (parent) ref.transform().set_parent(parent, false);
    return ref;
}

std::uint64_t Scene::keep_serials(std::uint64_t n) {
    const std::uint64_t first = impl_->next_serial;
    impl_->next_serial += n;
    return first;
}

GameObject& Scene::create_kept(std::uint64_t serial, std::string name, Transform* parent) {
    if (serial == 0 || serial >= impl_->next_serial)
        throw std::invalid_argument("serial " + std::to_string(serial) + " was not held back");
    return create_with(serial, std::move(name), parent);
}

void Scene::add_template(std::string name, Builder builder) {
    impl_->templates[std::move(name)] = std::move(builder);
}

bool Scene::has_template(std::string_view name) const {
    return impl_->templates.find(name) != impl_->templates.end();
}

GameObject& Scene::instantiate(std::string_view template_name, Vec3 world_pos, Transform* parent) {
    auto& last = impl_->last_template;
    auto it = last != impl_->templates.end() && last->first == template_name
                  ? last
                  : impl_->templates.find(template_name);
    if (it == impl_->templates.end())
        throw std::invalid_argument("unknown template '" + std::string(template_name) + "'");
    last = it;
    Builder builder = it->second;  // a builder may add templates, which would move the map's entry
    GameObject& root = builder(*this);
    if (parent) root.transform().set_parent(parent, false);
    root.transform().set_position(world_pos);
    awake_tree(root);
    return root;
}

void Scene::start_now(Behaviour& b) {
    if (!b.awoken_) {
        b.awoken_ = true;
        b.awake();
        b.on_enable();
    }
    b.started_ = true;
    b.start();
}

void Scene::awake_tree(GameObject& root) {
    // Index loops: awake() may add components and children, which are awoken too.
    const auto& list = root.behaviours_;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b->awoken_) continue;
        b->awoken_ = true;
        b->awake();
        if (root.active_in_hierarchy()) b->on_enable();
    }
    const auto& children = root.transform().children();
    for (size_t i = 0; i < children.size(); ++i) awake_tree(children[i]->game_object());
}

void Scene::destroy(GameObject& obj, double delay) {
    if (obj.destroy_pending_) return;
    if (delay > 0) {
        impl_->delayed.push_back({Ref<GameObject>(obj), time_ + delay});
        return;
    }
    obj.destroy_pending_ = true;
    impl_->pending_destroy.emplace_back(obj);
    if (!obj.transform().parent()) ++roots_version_;
}

void Scene::take_changes(std::vector<const GameObject*>& changed, std::vector<const GameObject*>& gone) {
    changed.clear();
    gone.clear();
    std::swap(changed, changes_);
    std::swap(gone, gone_);
    ++change_round_;
}

GameObject* Scene::find(std::string_view name) const {
    for (auto& o : impl_->objects)
        if (o && o->name == name) return o.get();
    return nullptr;
}

void Scene::send_to_back(GameObject& root) {
    auto& roots = impl_->roots;
    auto it = std::find(roots.begin(), roots.end(), &root);
    if (it != roots.end()) std::rotate(roots.begin(), it, std::next(it));
    ++roots_version_;
    if (root.holds_screen_) ++screen_version_;
}

std::vector<GameObject*> Scene::roots() const {
    return impl_->roots;
}
const std::vector<GameObject*>& Scene::root_objects() const {
    return impl_->roots;
}
size_t Scene::object_count() const {
    return impl_->objects.size();
}

Camera* Scene::main_camera() const {
    return impl_->main_camera.get();
}
void Scene::set_main_camera(Camera* cam) {
    impl_->main_camera.reset(cam);
}
void Scene::set_pointer_fallback(GameObject* obj) {
    impl_->pointer_fallback.reset(obj);
}

// ---- hooks from objects ----

void Scene::on_component_added(GameObject& obj, Component& c) {
    if (!obj.transform().parent()) ++roots_version_;  // what a root is may change with its parts
    const ComponentRole role = role_of(c);
    if (role.behaviour != ComponentRole::none) {
        auto* b = reinterpret_cast<Behaviour*>(reinterpret_cast<char*>(&c) + role.behaviour);
        obj.behaviours_.push_back(b);
        b->walk_order_ = impl_->next_walk_order++;
        impl_->incoming.push_back(b);
    } else if (role.kind == ComponentRole::Area) {
        physics_world_->add_area(static_cast<Area&>(c));
    } else if (role.kind == ComponentRole::Body) {
        physics_world_->add_body(static_cast<Body&>(c));
    } else if (role.kind == ComponentRole::Camera) {
        if (!impl_->main_camera) impl_->main_camera.reset(&static_cast<Camera&>(c));
    } else if (role.kind == ComponentRole::Screen) {
        note_screen_holder(obj);
    }
}

void Scene::note_screen_holder(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent()) t->owner_.holds_screen_ = true;
    ++screen_version_;
}

void Scene::on_active_changed(GameObject& obj, bool was_active) {
    bool now = obj.active_in_hierarchy();
    if (now != was_active) impl_->flip_activation(obj, now, true);
}

void Scene::on_parent_changed(GameObject& obj, Transform* old_parent, bool was_active) {
    auto& roots = impl_->roots;
    Transform* now_parent = obj.transform().parent();
    if (!old_parent) {
        auto it = std::find(roots.rbegin(), roots.rend(), &obj);
        if (it != roots.rend()) roots.erase(std::next(it).base());
    }
    if (!now_parent) roots.push_back(&obj);
    if (!old_parent || !now_parent) ++roots_version_;
    if (obj.holds_screen_) note_screen_holder(obj);
    bool now = obj.active_in_hierarchy();
    if (now != was_active) impl_->flip_activation(obj, now, true);
}

// ---- routines ----

RoutineId Scene::start_routine(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    if (owner.game_object().destroy_pending_ || !owner.game_object().active_in_hierarchy()) {
        h.destroy();  // an inactive or leaving behaviour runs no routines
        return 0;
    }
    RoutineId id = impl_->next_routine++;
    Impl::RoutineSlot slot;
    slot.id = id;
    slot.owner = &owner;
    slot.handle = h;
    impl_->routines.push_back(slot);
    ++owner.routine_count_;
    impl_->resume(impl_->routines.size() - 1, time_);
    return id;
}

void Scene::stop_routine(RoutineId id) {
    if (auto* s = impl_->find_routine(id)) impl_->end_routine(*s);
}

void Scene::stop_routines(Behaviour& owner) {
    impl_->stop_routines_of(owner);
}

bool Scene::routine_running(RoutineId id) const {
    auto* s = impl_->find_routine(id);
    return s && s->alive && !s->kill;
}

RoutineId Scene::after(Behaviour& owner, double seconds, std::function<void()> fn) {
    return start_routine(owner, run_after(seconds, std::move(fn)));
}

// ---- frame ----

void Scene::set_frozen(bool frozen) {
    frozen_ = frozen;
}

void Scene::when_thawed(std::function<void()> fn) {
    if (frozen_)
        thawed_.push_back(std::move(fn));
    else
        fn();
}

bool runs_while_frozen(const GameObject& o) {
    for (const Behaviour* b : o.behaviours())
        if (b->runs_while_frozen()) return true;
    return false;
}

void Scene::frozen_frame(float dt) {
    Impl& m = *impl_;
    ++frame_count_;
    input_.route(*this);
    walk_behaviours(dt, true);
    if (!m.pending_destroy.empty()) destroy_pending_objects();
}

void Scene::frame(float dt) {
    Impl& m = *impl_;
    for (Behaviour* b : m.incoming) {
        b->in_walk_ = true;
        if (!b->started_ && !b->start_queued_) {
            b->start_queued_ = true;
            m.to_start.push_back(b);
        }
        if (b->state_ == Behaviour::Walk::Awake && !b->listed_) {
            b->listed_ = true;
            m.woken.push_back(b);
        }
    }
    m.incoming.clear();
    if (frozen_) {
        frozen_frame(dt);
        return;
    }
    if (!thawed_.empty()) {
        auto held = std::move(thawed_);
        thawed_.clear();
        for (auto& fn : held) fn();
    }
    time_ += dt;
    ++frame_count_;

    input_.route(*this);
    physics_world_->frame(dt);

    // Behaviours of inactive objects leave the list; activation queues them again, so a hidden object is
    // not looked at every frame.
    if (!m.to_start.empty()) {
        for (size_t i = 0; i < m.to_start.size(); ++i) {
            Behaviour* b = m.to_start[i];
            b->start_queued_ = false;
            if (b->started_ || !b->game_object().active_in_hierarchy()) continue;
            start_now(*b);
        }
        m.to_start.clear();
    }
    update_dt_ = dt;
    walk_behaviours(dt, false);

    const size_t r = m.routines.size();
    for (size_t i = 0; i < r; ++i) {
        // A long frame resumes a ticking routine once for every deadline it passed; a plain wait counts from
        // now, so it resumes once per frame at most.
        bool again = true;
        while (again && m.routines[i].alive && !m.routines[i].running &&
               time_ + time_tolerance >= m.routines[i].deadline) {
            m.resume(i, time_);
            again = m.routines[i].catch_up;
        }
    }
    std::erase_if(m.routines, [](const Impl::RoutineSlot& s) { return !s.alive; });

    tween_system_->advance(dt);

    if (!m.delayed.empty()) {
        for (auto& d : m.delayed)
            if (d.object && time_ + time_tolerance >= d.at) destroy(*d.object);
        std::erase_if(m.delayed,
                      [](const Impl::Delayed& d) { return !d.object || d.object->destroy_pending_; });
    }
    if (!m.pending_destroy.empty()) destroy_pending_objects();
}

void Scene::walk_behaviours(float dt, bool frozen) {
    Impl& m = *impl_;
    // Merged by order, so a behaviour that rested and woke is updated where it always was among the rest.
    auto join = [&m](std::vector<Behaviour*>& add, size_t from) {
        auto by_order = [](const Behaviour* a, const Behaviour* b) {
            return a->walk_order_ < b->walk_order_;
        };
        std::sort(add.begin(), add.end(), by_order);
        const auto split = m.walk.begin() + static_cast<std::ptrdiff_t>(from);
        m.merged.assign(m.walk.begin(), split);
        std::merge(split, m.walk.end(), add.begin(), add.end(), std::back_inserter(m.merged), by_order);
        m.walk.swap(m.merged);
        add.clear();
    };
    wake_for_dt(dt);
    if (!m.woken.empty()) join(m.woken, 0);
    // Behaviours added now wait in `incoming`; one woken now joins this walk if the walk has not passed it.
    m.walking = true;
    for (size_t i = 0;; ++i) {
        if (!m.late.empty()) join(m.late, i);
        if (i >= m.walk.size()) break;
        const size_t n = m.walk.size();
        // Fetch ahead: on a large board every behaviour and object is a cache miss otherwise.
        if (i + 8 < n) __builtin_prefetch(m.walk[i + 8]);
        if (i + 4 < n) __builtin_prefetch(&m.walk[i + 4]->game_object());
        m.walk_at = i;
        Behaviour* b = m.walk[i];
        if (b->state_ != Behaviour::Walk::Awake) continue;
        if (!b->game_object().active_in_hierarchy()) {
            b->state_ = Behaviour::Walk::Inactive;  // until its object is activated
            continue;
        }
        if (frozen) {
            if (!b->runs_while_frozen()) continue;
            if (!b->started_) start_now(*b);
        } else if (!b->started_) {
            continue;
        }
        b->update(dt);
    }
    m.walking = false;
    std::erase_if(m.walk, [](Behaviour* b) {
        if (b->state_ == Behaviour::Walk::Awake) return false;
        b->listed_ = false;
        return true;
    });
}

void Behaviour::rest(bool until_moved, float up_to_dt) {
    scene().rest_behaviour(*this, until_moved, up_to_dt);
}

void Behaviour::wake() {
    if (state_ != Walk::Awake) scene().wake_behaviour(*this);
}

void Scene::rest_behaviour(Behaviour& b, bool until_moved, float up_to_dt) {
    Impl& m = *impl_;
    if (m.tearing_down || b.game_object().leaving_) return;
    if (b.state_ == Behaviour::Walk::Resting) {
        b.wake_on_move_ = b.wake_on_move_ || until_moved;
        b.rest_dt_ = std::min(b.rest_dt_, up_to_dt);
    } else {
        b.state_ = Behaviour::Walk::Resting;
        b.wake_on_move_ = until_moved;
        b.rest_dt_ = up_to_dt;
        b.rest_slot_ = static_cast<std::uint32_t>(m.resting.size());
        m.resting.push_back(&b);
    }
    if (b.rest_dt_ != std::numeric_limits<float>::infinity()) {
        m.dt_floor = std::min(m.dt_floor, b.rest_dt_);
        if (!b.dt_listed_) {
            b.dt_listed_ = true;
            m.dt_resting.push_back(&b);
        }
    }
    if (until_moved) {
        // Only a clean place tells of its next change.
        b.transform().position();
        b.game_object().wake_on_move_ = true;
    }
}

void Scene::wake_behaviour(Behaviour& b) {
    Impl& m = *impl_;
    if (m.tearing_down || b.state_ == Behaviour::Walk::Awake || b.game_object().leaving_) return;
    if (b.state_ == Behaviour::Walk::Resting) m.unrest(b);
    b.state_ = Behaviour::Walk::Awake;
    b.wake_on_move_ = false;
    b.rest_dt_ = std::numeric_limits<float>::infinity();
    if (b.listed_) return;  // still in the walk's list, where it keeps its place
    b.listed_ = true;
    if (m.walking && b.walk_order_ > m.walk[m.walk_at]->walk_order_) {
        m.late.push_back(&b);
    } else {
        m.woken.push_back(&b);
    }
}

void Scene::wake_moved(GameObject& obj) {
    obj.wake_on_move_ = false;
    const auto& list = obj.behaviours_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->state_ == Behaviour::Walk::Resting && list[i]->wake_on_move_) wake_behaviour(*list[i]);
}

size_t Scene::awake_behaviours() const {
    const Impl& m = *impl_;
    auto awake = [](const Behaviour* b) { return b->state_ == Behaviour::Walk::Awake; };
    return static_cast<size_t>(std::count_if(m.walk.begin(), m.walk.end(), awake) +
                               std::count_if(m.woken.begin(), m.woken.end(), awake) +
                               std::count_if(m.incoming.begin(), m.incoming.end(), awake));
}

void Scene::wake_for_dt(float dt) {
    Impl& m = *impl_;
    if (!(dt > m.dt_floor)) return;
    float floor = std::numeric_limits<float>::infinity();
    std::erase_if(m.dt_resting, [&](Behaviour* b) {
        if (b->state_ == Behaviour::Walk::Resting && b->rest_dt_ < dt) wake_behaviour(*b);
        if (b->state_ == Behaviour::Walk::Resting) {
            floor = std::min(floor, b->rest_dt_);
            return false;
        }
        b->dt_listed_ = false;
        return true;
    });
    m.dt_floor = floor;
}

void Scene::wake_resting() {
    Impl& m = *impl_;
    while (!m.resting.empty()) wake_behaviour(*m.resting.back());
}

// Frees every object marked for destruction, with its subtree. Partners of ended overlaps hear of it while
// the leaving objects still exist; what they destroy in turn is freed in the same pass.
void Scene::destroy_pending_objects() {
    Impl& m = *impl_;
    m.dying.clear();
    while (!m.pending_destroy.empty()) {
        size_t first_new = m.dying.size();
        for (size_t i = 0; i < m.pending_destroy.size(); ++i) {
            GameObject* root = m.pending_destroy[i].get();
            if (!root || root->leaving_) continue;  // already taken with an earlier subtree
            if (Transform* p = root->transform().parent()) {
                auto& sib = p->children_;
                sib.erase(std::find(sib.begin(), sib.end(), &root->transform()));
                root->transform().parent_ = nullptr;
                root->transform().mark_dirty();
            }
            collect_subtree(*root);
        }
        m.pending_destroy.clear();
        ++hierarchy_version_;
        for (size_t i = first_new; i < m.dying.size(); ++i)
            for (auto& c : m.dying[i]->components_)
                if (auto* a = dynamic_cast<Area*>(c.get())) physics_world_->release_area(*a);
        physics_world_->deliver_exits();
    }

    for (auto& s : m.routines)
        if (s.alive && s.owner->game_object().destroy_pending_) m.end_routine(s);
    auto leaving = [](const Behaviour* b) { return b->game_object().destroy_pending_; };
    for (GameObject* o : m.dying)
        for (Behaviour* b : o->behaviours_)
            if (b->state_ == Behaviour::Walk::Resting) m.unrest(*b);
    std::erase_if(m.walk, leaving);
    std::erase_if(m.woken, leaving);
    std::erase_if(m.dt_resting, leaving);
    std::erase_if(m.incoming, leaving);
    std::erase_if(m.to_start, leaving);
    if (std::erase_if(m.roots, [](const GameObject* o) { return o->destroy_pending_; })) ++roots_version_;
    if (m.main_camera && m.main_camera->game_object().destroy_pending_) m.main_camera.reset();

    if (std::any_of(m.dying.begin(), m.dying.end(), [](const GameObject* o) { return o->holds_screen_; }))
        ++screen_version_;
    // Children first: a component's destructor may still look at its object's parent.
    for (auto it = m.dying.rbegin(); it != m.dying.rend(); ++it) m.objects[(*it)->slot_].reset();
    std::erase_if(m.objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (size_t i = 0; i < m.objects.size(); ++i) m.objects[i]->slot_ = i;
    m.dying.clear();
}

void Scene::collect_subtree(GameObject& o) {
    o.destroy_pending_ = true;
    o.leaving_ = true;
    impl_->dying.push_back(&o);
    for (Transform* c : o.transform().children()) collect_subtree(c->game_object());
}

// ---- pointer targets ----

namespace {

// As a walk from the roots sees it: every object on the way active and not being destroyed.
bool shown(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (!t->game_object().active_self() || t->game_object().destroy_pending()) return false;
    return true;
}

}  // namespace

const std::vector<GameObject*>& Scene::screen_controls() {
    if (impl_->screen_order_version != screen_version_) {
        // Drawing order: parents before children, siblings in order. Only subtrees that hold a control are
        // entered.
        auto collect = [this](auto& self, GameObject& o) -> void {
            if (!o.holds_screen_) return;
            if (o.get<ScreenRect>()) impl_->screen_order.push_back(&o);
            for (Transform* c : o.transform().children()) self(self, c->game_object());
        };
        impl_->screen_order.clear();
        for (GameObject* root : impl_->roots) collect(collect, *root);
        impl_->screen_order_version = screen_version_;
    }
    return impl_->screen_order;
}

GameObject* Scene::pointer_target(Vec2 screen_px) {
    return pointer_targets({screen_px}).front();
}

std::vector<GameObject*> Scene::pointer_targets(const std::vector<Vec2>& screen_px) {
    Camera* cam = main_camera();
    Vec2 viewport = cam ? cam->viewport() : reference_screen;
    std::vector<GameObject*> out(screen_px.size(), nullptr);
    // The last hit in drawing order is the one on top. The controls are kept in that order: a full board
    // holds none, and walking each of its cards for every press cost more than the rest of the press.
    for (GameObject* o : screen_controls()) {
        if (!shown(*o) || !wants_pointer(*o)) continue;
        for (size_t i = 0; i < screen_px.size(); ++i)
            if (screen_hit(*o, screen_px[i], viewport)) out[i] = o;
    }
    for (size_t i = 0; i < screen_px.size(); ++i) {
        GameObject*& best = out[i];
        if (best) continue;
        Vec3 world = cam ? cam->screen_to_world(screen_px[i]) : Vec3{screen_px[i].x, screen_px[i].y, 0};
        physics_world_->sync();
        physics_world_->areas_at(world.xy(), impl_->hits);
        float best_z = 0;
        for (Area* a : impl_->hits) {
            GameObject& o = a->game_object();
            if (o.destroy_pending() || is_screen_object(o) || !wants_pointer(o)) continue;
            float z = o.transform().position().z;
            // Nearest the viewer wins; on equal depth the newer object, which the renderer draws later.
            if (!best || z < best_z || (z == best_z && o.serial() > best->serial())) {
                best = &o;
                best_z = z;
            }
        }
        if (!best) {
            GameObject* f = impl_->pointer_fallback.get();
            if (f && !f->destroy_pending() && f->active_in_hierarchy() && wants_pointer(*f)) best = f;
        }
    }
    return out;
}

}  // namespace eng
