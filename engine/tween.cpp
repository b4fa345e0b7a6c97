/*
 * Turns requests to move, scale, fade or shake an object into records in one vector and plays them
 * frame by frame. A starting call reads the object's present value as the start and appends a
 * record with a rising id; the handle it returns keeps just the system and that id, and looks the
 * record up at each use. The system's advance steps the records in order, apply writes the value,
 * and completions run after it. Ending a tween only marks its record, and the marked ones are
 * erased together after the loop, so indices hold while callbacks run.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/internal/tween_system.h"
#include "engine/render/components.h"
#include "engine/scene.h"

namespace eng {

namespace {

float eased(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutQuad:
            break;
    }
    return 1 - (1 - t) * (1 - t);
}

// Slack in seconds for the sum of frame times, which may round to just under the duration and
// would otherwise cost one more frame.
constexpr float completion_tolerance = 1e-6f;

}  // namespace

// ---- handle ----

TweenHandle& TweenHandle::on_complete(std::function<void()> fn) {
    // A default-made handle has no system, and its calls do nothing. A second call replaces the
    // first callback.
    if (sys_) sys_->set_complete(id_, std::move(fn));
    return *this;
}

TweenHandle& TweenHandle::ease(Ease e) {
    if (sys_) sys_->set_ease(id_, e);
    return *this;
}

void TweenHandle::kill() {
    // The object stays at the value last applied; it does not jump to the target.
    if (sys_) sys_->kill(id_);
}

bool TweenHandle::active() const {
    return sys_ && sys_->active(id_);
}

// ---- starting ----

TweenHandle Tweens::move(GameObject& obj, Vec3 world_to, float seconds) {
    return {&sys_,
            sys_.start(TweenSystem::Kind::Move, obj, nullptr, obj.transform().position(), world_to, seconds)};
}

TweenHandle Tweens::local_move(GameObject& obj, Vec3 local_to, float seconds) {
    // Both ends are relative to the parent, so the object still rides along when the parent moves.
    return {&sys_, sys_.start(TweenSystem::Kind::LocalMove, obj, nullptr, obj.transform().local_position(),
                              local_to, seconds)};
}

TweenHandle Tweens::move_x(GameObject& obj, float world_x, float seconds) {
    Vec3 from = obj.transform().position();
    // The y and z here are only filler: apply takes x alone from the result, so a move_x and a
    // move_y can run on one object together.
    return {&sys_,
            sys_.start(TweenSystem::Kind::MoveX, obj, nullptr, from, {world_x, from.y, from.z}, seconds)};
}

TweenHandle Tweens::move_y(GameObject& obj, float world_y, float seconds) {
    Vec3 from = obj.transform().position();
    return {&sys_,
            sys_.start(TweenSystem::Kind::MoveY, obj, nullptr, from, {from.x, world_y, from.z}, seconds)};
}

TweenHandle Tweens::scale(GameObject& obj, Vec3 to, float seconds) {
    return {&sys_,
            sys_.start(TweenSystem::Kind::Scale, obj, nullptr, obj.transform().local_scale(), to, seconds)};
}

TweenHandle Tweens::fade(SpriteRenderer& r, float alpha, float seconds) {
    // Alpha travels in the x of the two vectors. The component goes in as a void pointer, so the
    // kind must name its true type for the cast in apply.
    return {&sys_, sys_.start(TweenSystem::Kind::FadeSprite, r.game_object(), &r, {r.color.a, 0, 0},
                              {alpha, 0, 0}, seconds)};
}

TweenHandle Tweens::fade(TextLabel& t, float alpha, float seconds) {
    return {&sys_, sys_.start(TweenSystem::Kind::FadeText, t.game_object(), &t, {t.color.a, 0, 0},
                              {alpha, 0, 0}, seconds)};
}

TweenHandle Tweens::fade(FillImage& img, float alpha, float seconds) {
    return {&sys_, sys_.start(TweenSystem::Kind::FadeImage, img.game_object(), &img, {img.color.a, 0, 0},
                              {alpha, 0, 0}, seconds)};
}

TweenHandle Tweens::shake_position(GameObject& obj, float seconds, float strength, int vibrato,
                                   float randomness, bool fade_out) {
    return {&sys_, sys_.start_shake(obj, seconds, strength, vibrato, randomness, fade_out)};
}

void Tweens::kill_all(GameObject& obj) {
    sys_.kill_all(obj);
}

// ---- system ----

std::uint64_t TweenSystem::start(Kind kind, GameObject& obj, void* target, Vec3 from, Vec3 to,
                                 float seconds) {
    Tween t;
    t.id = next_id_++;
    t.kind = kind;
    t.object = &obj;
    // Lets advance see that the object is gone without following the raw pointer.
    t.life = obj.lifetime();
    t.target = target;
    t.from = from;
    t.to = to;
    t.duration = std::max(0.0f, seconds);
    // Rising ids appended at the end keep the vector sorted by id, which find depends on.
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

// The shake visits vibrato points per second, each turned about half a circle from the last (give or take
// `randomness` degrees) so the object swings back and forth, shrinking to nothing when fading out; the
// last point is the start, so a finished shake leaves the object where it was. It moves in x and y only:
// a change of z would change the draw order.
std::uint64_t TweenSystem::start_shake(GameObject& obj, float seconds, float strength, int vibrato,
                                       float randomness, bool fade_out) {
    std::uint64_t id = start(Kind::Shake, obj, nullptr, obj.transform().local_position(), {}, seconds);
    Tween& t = tweens_.back();
    t.ease = Ease::Linear;
    // Half a second at vibrato 10 gives 5 points. At least one is kept, as apply indexes the path
    // by its size minus one.
    int points = std::max(1, static_cast<int>(std::lround(std::max(0.0f, seconds) * std::max(0, vibrato))));
    t.path.reserve(static_cast<size_t>(points));
    float angle = random_.real_range(0, 360);
    for (int i = 0; i < points - 1; ++i) {
        // With 5 points and strength 1 the fading sizes are 1, 0.8, 0.6 and 0.4, before the
        // closing zero.
        float magnitude =
            fade_out ? strength * static_cast<float>(points - i) / static_cast<float>(points) : strength;
        float rad = angle * std::numbers::pi_v<float> / 180;
        t.path.push_back({std::cos(rad) * magnitude, std::sin(rad) * magnitude, 0});
        // A randomness of 90 turns the next point by 90 to 270 degrees.
        angle += 180 + random_.real_range(-randomness, randomness);
    }
    t.path.push_back({});
    return id;
}

TweenSystem::Tween* TweenSystem::find(std::uint64_t id) {
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                               [](const Tween& t, std::uint64_t v) { return t.id < v; });
    // Null once the record is erased, which makes calls through an old handle harmless no-ops.
    return it != tweens_.end() && it->id == id ? &*it : nullptr;
}

const TweenSystem::Tween* TweenSystem::find(std::uint64_t id) const {
    return const_cast<TweenSystem*>(this)->find(id);
}

void TweenSystem::set_complete(std::uint64_t id, std::function<void()> fn) {
    if (Tween* t = find(id); t && t->alive) t->on_complete = std::move(fn);
}

void TweenSystem::set_ease(std::uint64_t id, Ease e) {
    // A shake follows plain progress, not the eased value, so a curve would have no effect on it.
    if (Tween* t = find(id); t && t->alive && t->kind != Kind::Shake) t->ease = e;
}

void TweenSystem::kill(std::uint64_t id) {
    if (Tween* t = find(id)) {
        // Erasing here would shift the records under advance when a completion calls kill.
        t->alive = false;
        t->on_complete = nullptr;
    }
}

bool TweenSystem::active(std::uint64_t id) const {
    const Tween* t = find(id);
    return t && t->alive && !t->life.expired();
}

void TweenSystem::kill_all(const GameObject& obj) {
    for (Tween& t : tweens_)
        if (t.object == &obj && t.alive) {
            t.alive = false;
            t.on_complete = nullptr;
        }
}

size_t TweenSystem::count() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                             [](const Tween& t) { return t.alive && !t.life.expired(); }));
}

// The object must still exist: advance checks its lifetime before calling. p is plain progress, e
// the eased one.
void TweenSystem::apply(Tween& t, float p) {
    Transform& tr = t.object->transform();
    float e = eased(t.ease, p);
    // The last frame lands exactly on the target, whatever rounding the interpolation has.
    auto lerp = [&](Vec3 a, Vec3 b, float k) { return p >= 1 ? b : eng::lerp(a, b, k); };
    auto alpha = [&] { return p >= 1 ? t.to.x : t.from.x + (t.to.x - t.from.x) * e; };
    switch (t.kind) {
        case Kind::Move:
            tr.set_position(lerp(t.from, t.to, e));
            break;
        case Kind::LocalMove:
            tr.set_local_position(lerp(t.from, t.to, e));
            break;
        case Kind::MoveX: {
            // The position is read afresh so that y and z keep whatever else has moved them since
            // the start.
            Vec3 pos = tr.position();
            pos.x = lerp(t.from, t.to, e).x;
            tr.set_position(pos);
            break;
        }
        case Kind::MoveY: {
            Vec3 pos = tr.position();
            pos.y = lerp(t.from, t.to, e).y;
            tr.set_position(pos);
            break;
        }
        case Kind::Scale:
            tr.set_local_scale(lerp(t.from, t.to, e));
            break;
        case Kind::FadeSprite:
            static_cast<SpriteRenderer*>(t.target)->color.a = alpha();
            break;
        case Kind::FadeText:
            static_cast<TextLabel*>(t.target)->color.a = alpha();
            break;
        case Kind::FadeImage:
            static_cast<FillImage*>(t.target)->color.a = alpha();
            break;
        case Kind::Shake: {
            // With 5 points, p = 0.5 gives 2.5: segment 2, halfway from point 1 to point 2.
            // Segment 0 leaves from a zero offset.
            float along = p * static_cast<float>(t.path.size());
            size_t seg = std::min(t.path.size() - 1, static_cast<size_t>(along));
            Vec3 a = seg == 0 ? Vec3{} : t.path[seg - 1];
            tr.set_local_position(
                p >= 1 ? t.from
                       : t.from + eng::lerp(a, t.path[seg], std::min(1.0f, along - static_cast<float>(seg))));
            break;
        }
    }
}

void TweenSystem::advance(float dt) {
    // Taken before the loop, so tweens started by a completion wait for the next call and do not
    // get this dt.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        {
            Tween& t = tweens_[i];
            if (!t.alive) continue;
            if (t.life.expired()) {
                t.alive = false;
                continue;
            }
            t.elapsed += dt;
            // A zero duration is done at once, which also keeps it away from the division below.
            bool done = t.elapsed >= t.duration - completion_tolerance;
            apply(t, done ? 1.0f : t.elapsed / t.duration);
            if (!done) continue;
            // Cleared before the completion runs, so a callback that asks sees this tween as no
            // longer active.
            t.alive = false;
        }
        // The completion may start tweens (growing the vector), so it is moved out before it runs.
        if (auto fn = std::move(tweens_[i].on_complete)) {
            // A moved-from function may still hold something, so it is emptied explicitly.
            tweens_[i].on_complete = nullptr;
            fn();
        }
    }
    // Erasing keeps the order of the rest, and with it the sorting by id.
    std::erase_if(tweens_, [](const Tween& t) { return !t.alive; });
}

}  // namespace eng
