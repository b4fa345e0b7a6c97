#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/small_blocks.h"

namespace eng {

class GameObject;
class Scene;

// The short lists every object keeps (children, components, behaviours), in the engine's small blocks.
template <class T>
using SmallList = std::vector<T, blocks::Allocator<T>>;
class Area;
struct PointerEvent;

// Parent/child hierarchy without rotation. Attaching appends to the parent's children, so child order is
// observable (a card stacked on another card is its third child).
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& game_object() const { return owner_; }

    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        if (p == local_position_) return;
        local_position_ = p;
        mark_dirty();
        note_change();
    }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) {
        if (s == local_scale_) return;
        local_scale_ = s;
        mark_dirty();
    }

    // World values compose the parents': position = parent.position + parent.scale * local. They are cached
    // and recomputed only after this transform or an ancestor moved, scaled or changed parent, so reading
    // them costs the same at any depth of a stack.
    Vec3 position() const {
        if (dirty_) refresh();
        return world_position_;
    }
    void set_position(Vec3 world);
    Vec3 lossy_scale() const {
        if (dirty_) refresh();
        return world_scale_;
    }

    Transform* parent() const { return parent_; }
    // keep_world = true keeps the world position (the local one is recomputed). Setting the current parent
    // again keeps the sibling order; a parent inside this transform's own subtree is refused.
    void set_parent(Transform* new_parent, bool keep_world = true);
    Transform& root();

    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_[static_cast<size_t>(i)]; }
    const SmallList<Transform*>& children() const { return children_; }
    void reserve_children(std::size_t n) { children_.reserve(n); }
    // Every child becomes a root, keeping its world position.
    void detach_children();
    // True when ancestor is this transform or one of its parents.
    bool is_child_of(const Transform& ancestor) const;

  private:
    friend class Scene;
    friend class PhysicsWorld;
    // A dirty transform has only dirty descendants, so marking stops at the first one already dirty and a
    // run of changes costs each transform of the subtree once.
    void mark_dirty();
    void refresh() const;
    void note_change();

    GameObject& owner_;
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    mutable Vec3 world_position_{};
    mutable Vec3 world_scale_{1, 1, 1};
    mutable bool dirty_ = true;
    Transform* parent_ = nullptr;
    SmallList<Transform*> children_;
    Area* areas_ = nullptr;  // the object's areas, told when its world box may have moved
};

// Lives as long as its object; Ref<T> holds a weak pointer to it to detect destruction.
struct Lifetime {
    GameObject* object = nullptr;
};

class Component {
  public:
    virtual ~Component() = default;
    // From the engine's per-size block lists: a scene change makes and frees them by the hundred thousand.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;
    // A component aligned wider than the blocks are comes from the general heap.
    static void* operator new(std::size_t bytes, std::align_val_t align) {
        return ::operator new(bytes, align);
    }
    static void operator delete(void* p, std::size_t bytes, std::align_val_t align) noexcept {
        ::operator delete(p, align);
    }
    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;

  private:
    friend class GameObject;
    GameObject* object_ = nullptr;
};

// A behaviour gets lifecycle, pointer and overlap calls from the scene.
// start() runs before the first update of the first frame in which the object is active; objects made
// during a frame start on the next one.
class Behaviour : public Component {
  public:
    virtual void awake() {}
    virtual void start() {}
    virtual void update(float dt) {}
    virtual void on_enable() {}
    virtual void on_disable() {}

    // Input sends pointer events only to objects with a behaviour that says it wants them.
    virtual bool wants_pointer() const { return false; }
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_drag(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}

    // A frozen scene (a full-screen advert over it) updates and sends presses only to behaviours that say
    // so: the advert's own face.
    virtual bool runs_while_frozen() const { return false; }

    // Fixed-step overlap callbacks of this object's Area with another Area.
    virtual void on_overlap_stay(Area& mine, Area& other) {}
    virtual void on_overlap_exit(Area& mine, Area& other) {}

    bool started() const { return started_; }

    // Brings a resting behaviour back into the update walk from the next place the walk reaches in its
    // order: later this frame if the walk has not passed it yet. Waking one that is not resting does nothing.
    void wake();
    bool resting() const { return state_ == Walk::Resting; }
    // Resting, and sure to wake at any change of its object's place: so it is where it was when it rested.
    bool resting_until_moved() const { return state_ == Walk::Resting && wake_on_move_; }

  protected:
    // Leaves the update walk, for an update with nothing to do until something changes: wake(),
    // Scene::wake_resting() and, with until_moved, any change of the object's place (it or a parent moves,
    // scales or changes parent) bring it back. A board of thousands of cards at rest then costs nothing a
    // frame. Waking early is always safe: the update runs, finds nothing to do and rests again.
    // A frame whose dt exceeds up_to_dt wakes it too: for an update that did nothing with this frame's dt but
    // might with a longer one (a step that rounds away to nothing).
    void rest(bool until_moved, float up_to_dt = std::numeric_limits<float>::infinity());

  private:
    friend class Scene;
    friend class GameObject;
    enum class Walk : unsigned char { Awake, Resting, Inactive };
    bool started_ = false;
    bool awoken_ = false;
    bool in_walk_ = false;       // joined the scene's update walk
    bool start_queued_ = false;  // waits in the scene's start list; an inactive one leaves it until enabled
    Walk state_ = Walk::Awake;   // Inactive: its object was found inactive, activation wakes it
    bool listed_ = false;        // in the walk's list, or waiting to join it
    bool wake_on_move_ = false;
    bool dt_listed_ = false;       // in the scene's list of those a longer frame wakes
    int routine_count_ = 0;        // live routines owned, so stopping them skips the scan when there are none
    std::uint32_t rest_slot_ = 0;  // place in the scene's list of resting behaviours
    std::uint64_t walk_order_ = 0;  // the walk visits behaviours in the order they were added
    float rest_dt_ = std::numeric_limits<float>::infinity();  // a frame longer than this wakes it
};

// The T part of a component, or none: dynamic_cast, remembered per class of component, since a failed cast
// compares class names and a board's load asks every card for its parts.
template <class T>
T* component_cast(Component& c) {
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;  // where the T part starts; `none` when the class is no T
    };
    constexpr std::ptrdiff_t none = PTRDIFF_MIN;
    constexpr int room = 32;
    thread_local Known known[room];
    thread_local int count = 0;
    const std::type_info* type = &typeid(c);
    for (int i = 0; i < count; ++i)
        if (known[i].type == type)
            return known[i].offset == none
                       ? nullptr
                       : reinterpret_cast<T*>(reinterpret_cast<char*>(&c) + known[i].offset);
    T* p = dynamic_cast<T*>(&c);
    if (count < room)
        known[count++] = {type, p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(&c) : none};
    return p;
}

class GameObject {
    // Read for every object in every frame (walk, physics sync), so kept together at the front.
    Scene& scene_;
    // active_in_hierarchy() is memoised until the scene's hierarchy changes.
    mutable std::uint64_t active_memo_version_ = 0;
    bool active_ = true;
    mutable bool active_memo_ = false;
    bool destroy_pending_ = false;
    bool leaving_ = false;       // taken into the end-of-frame destruction
    bool wake_on_move_ = false;  // a behaviour rests until the object's place changes
    Transform transform_{*this};

  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    std::string name;
    std::string tag;
    std::string layer = "Default";

    bool active_self() const { return active_; }
    bool active_in_hierarchy() const;
    // Deactivating ends the routines of the behaviours of this object and its subtree.
    void set_active(bool active);

    // Marked by Scene::destroy; the object is removed at the end of the frame.
    bool destroy_pending() const { return destroy_pending_; }

    // A watched object is listed in its scene's changes (Scene::take_changes) when its local place or
    // parent changes, when note_change() is called, and, among the gone ones, when it is freed: for a
    // reader that keeps copies of objects and refreshes only what changed.
    void watch_changes() { watched_ = true; }
    void note_change() {
        if (watched_) note_change_now();
    }

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Behaviour, T>) {
            // A final behaviour class is found among the object's few behaviours by its exact class: every
            // stack and card check asks for the card, past a body, an area and pictures.
            for (Behaviour* b : behaviours_)
                if (typeid(*b) == typeid(T)) return static_cast<T*>(b);
            return nullptr;
        } else {
            for (auto& c : components_)
                if (auto* p = component_cast<T>(*c)) return p;
            return nullptr;
        }
    }
    // First component of T on this object or its descendants (depth first, in child order).
    template <class T>
    T* get_in_children() const {
        if (auto* p = get<T>()) return p;
        for (Transform* ch : transform_.children())
            if (auto* p = ch->game_object().template get_in_children<T>()) return p;
        return nullptr;
    }
    const SmallList<std::unique_ptr<Component>>& components() const { return components_; }
    // Room for n components at once: an object made by the thousand with a known set need not grow its
    // list one doubling at a time.
    void reserve_components(std::size_t n) { components_.reserve(n); }

    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

    // The behaviours among components(), in the order they were added; kept so that per-frame calls need
    // no casts.
    const SmallList<Behaviour*>& behaviours() const { return behaviours_; }
    // Creation order within the scene; later objects have larger serials, except one made in a place held
    // for it earlier (Scene::keep_serials), which has the serial of that place.
    std::uint64_t serial() const { return serial_; }

  private:
    friend class Scene;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void note_change_now();

    SmallList<std::unique_ptr<Component>> components_;
    SmallList<Behaviour*> behaviours_;
    std::shared_ptr<Lifetime> lifetime_;
    std::uint64_t serial_ = 0;
    std::size_t slot_ = 0;           // index in the scene's object list
    std::uint32_t noted_round_ = 0;  // the scene's change round it was last listed in
    bool watched_ = false;
    bool holds_screen_ = false;  // it or an object below it has (or had) a ScreenRect
};

// Weak handle to an object or one of its components: reads as none once the object is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    Ref(T& p) { reset(&p); }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset(T* p = nullptr) {
        ptr_ = p;
        if (!p) {
            life_.reset();
        } else if constexpr (std::is_base_of_v<GameObject, T>) {
            life_ = p->lifetime();
        } else {
            life_ = p->game_object().lifetime();
        }
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<Lifetime> life_;
};

inline void Transform::note_change() {
    owner_.note_change();
}

// Whether any behaviour of the object runs while its scene is frozen.
bool runs_while_frozen(const GameObject& o);

}  // namespace eng
