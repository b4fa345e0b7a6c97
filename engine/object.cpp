/*
 * Places objects in a tree of positions and scales, owns their components and answers whether they
 * are active. A change of local place runs down the subtree through mark_dirty(), which also
 * queues areas and wakes resting behaviours; refresh() works out the world values when they are
 * next read. Activity is memoised against the scene's hierarchy_version_, so set_parent() and
 * set_active() take the old answer, make their change, raise that counter and then tell the scene,
 * in that order.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/internal/physics_world.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/small_blocks.h"

namespace eng {

namespace {

// Inverse of the parent's scale on one axis; a zero scale keeps the local value (it cannot be solved for).
float unscale(float world_offset, float parent_scale, float keep) {
    return parent_scale == 0 ? keep : world_offset / parent_scale;
}

}  // namespace

void Transform::mark_dirty() {
    if (dirty_) return;
    dirty_ = true;
    if (areas_) PhysicsWorld::moved(*areas_);
    if (owner_.wake_on_move_) owner_.scene_.wake_moved(owner_);
    for (Transform* c : children_) c->mark_dirty();
}

void Transform::refresh() const {
    if (!parent_) {
        world_position_ = local_position_;
        world_scale_ = local_scale_;
    } else {
        // The parent is made clean first, so a clean transform has only clean ancestors;
        // mark_dirty() relies on this when it stops early.
        if (parent_->dirty_) parent_->refresh();
        // With the parent at x 10 and scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
        world_position_ = parent_->world_position_ + parent_->world_scale_.scaled(local_position_);
        world_scale_ = parent_->world_scale_.scaled(local_scale_);
    }
    dirty_ = false;
}

void Transform::set_position(Vec3 world) {
    if (!parent_) {
        set_local_position(world);
        return;
    }
    Vec3 offset = world - parent_->position();
    Vec3 s = parent_->lossy_scale();
    // Solves refresh()'s sum for the local place: world x 16 under a parent at 10 with scale 2
    // gives (16 - 10) / 2 = 3.
    set_local_position({unscale(offset.x, s.x, local_position_.x), unscale(offset.y, s.y, local_position_.y),
                        unscale(offset.z, s.z, local_position_.z)});
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::set_parent(Transform* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    // While the end-of-frame destruction runs, its subtrees are fixed: a survivor hung under a leaving
    // object, or a leaving one under a survivor, would be left pointing at freed memory.
    if (owner_.leaving_ || (new_parent && new_parent->owner_.leaving_)) {
        log::error("set_parent: '{}' cannot move into or out of a subtree that is being destroyed",
                   owner_.name);
        return;
    }
    if (new_parent) {
        if (new_parent->is_child_of(*this)) {
            log::error("set_parent: '{}' cannot become a child of its own descendant '{}'", owner_.name,
                       new_parent->owner_.name);
            return;
        }
        if (&new_parent->owner_.scene() != &owner_.scene()) {
            log::error("set_parent: '{}' and '{}' belong to different scenes", owner_.name,
                       new_parent->owner_.name);
            return;
        }
    }
    // Activity and world position must be read before the links change, as both depend on the old
    // parent.
    bool was_active = owner_.active_in_hierarchy();
    Vec3 world = position();
    Transform* old = parent_;
    if (old) {
        auto& sib = old->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = new_parent;
    if (new_parent) new_parent->children_.push_back(this);
    // Needed even with keep_world: set_local_position() returns early when the local value comes
    // out the same, yet the world scale may differ under the new parent. Only the position is
    // kept, not the scale.
    mark_dirty();
    if (keep_world) set_position(world);
    owner_.note_change();
    ++owner_.scene().hierarchy_version_;
    owner_.scene().on_parent_changed(owner_, old, was_active);
}

void Transform::detach_children() {
    // Front first, so the former children become roots in their old order.
    while (!children_.empty()) {
        Transform* c = children_.front();
        c->set_parent(nullptr, true);
    }
}

bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}

void* Component::operator new(std::size_t bytes) {
    return blocks::take(bytes);
}
void Component::operator delete(void* p, std::size_t bytes) noexcept {
    blocks::give(p, bytes);
}
void* GameObject::operator new(std::size_t bytes) {
    return blocks::take(bytes);
}
void GameObject::operator delete(void* p, std::size_t bytes) noexcept {
    blocks::give(p, bytes);
}

GameObject::GameObject(Scene& scene, std::string name_)
    : scene_(scene),
      name(std::move(name_)),
      lifetime_(
          std::allocate_shared<Lifetime>(blocks::Allocator<Lifetime, blocks::kCounts>{}, Lifetime{this})) {}

GameObject::~GameObject() {
    // Components go before the lifetime so that their destructors still see a live object, last first, each
    // leaving the behaviour list with its component: a destructor finds only what is still there.
    while (!components_.empty()) {
        // The behaviours are in the same order as the components, so comparing the two last
        // entries is enough. The pointer is dropped before the component it points to is freed.
        if (!behaviours_.empty() && static_cast<Component*>(behaviours_.back()) == components_.back().get())
            behaviours_.pop_back();
        components_.pop_back();
    }
    behaviours_.clear();
    lifetime_->object = nullptr;
    // The scene receives an address that is about to be freed: it can identify the object but must
    // not be dereferenced.
    if (watched_ && scene_.keep_changes_) scene_.gone_.push_back(this);
}

void GameObject::note_change_now() {
    // Lists the object at most once a round, however often it changes.
    if (noted_round_ == scene_.change_round_ || !scene_.keep_changes_) return;
    noted_round_ = scene_.change_round_;
    scene_.changes_.push_back(this);
}

bool GameObject::active_in_hierarchy() const {
    std::uint64_t version = scene_.hierarchy_version_;
    if (active_memo_version_ == version) return active_memo_;
    const Transform* p = transform_.parent();
    // An object switched off itself answers without asking its parents; otherwise the question
    // climbs, and each ancestor reached keeps its own memo for its other children.
    bool v = active_ && (!p || p->game_object().active_in_hierarchy());
    active_memo_ = v;
    active_memo_version_ = version;
    return v;
}

void GameObject::set_active(bool active) {
    if (active == active_) return;
    bool was = active_in_hierarchy();
    active_ = active;
    ++scene_.hierarchy_version_;
    if (!transform_.parent()) ++scene_.roots_version_;
    scene_.on_active_changed(*this, was);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // Until this is set, game_object() has nothing to return, so a component's constructor cannot
    // use its object, transform or scene.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_.on_component_added(*this, ref);
}

}  // namespace eng
