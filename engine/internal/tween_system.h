#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/tween.h"

namespace eng {

// Runs every tween of one scene. Tweens are kept in start order (ids ascend), so a handle finds its tween by
// binary search and the per-frame pass allocates nothing.
class TweenSystem {
  public:
    enum class Kind { Move, LocalMove, MoveX, MoveY, Scale, FadeSprite, FadeText, FadeImage, Shake };

    explicit TweenSystem(std::uint64_t seed) : random_(seed) {}

    std::uint64_t start(Kind kind, GameObject& obj, void* target, Vec3 from, Vec3 to, float seconds);
    std::uint64_t start_shake(GameObject& obj, float seconds, float strength, int vibrato, float randomness,
                              bool fade_out);

    void set_complete(std::uint64_t id, std::function<void()> fn);
    void set_ease(std::uint64_t id, Ease e);
    void kill(std::uint64_t id);
    bool active(std::uint64_t id) const;
    void kill_all(const GameObject& obj);
    // Drops every tween without calling completions (the scene is going away).
    void clear() { tweens_.clear(); }
    size_t count() const;

    // Advances every tween that was running when the pass began; tweens started by completions wait for
    // the next frame.
    void advance(float dt);

  private:
    struct Tween {
        std::uint64_t id = 0;
        Kind kind = Kind::Move;
        GameObject* object = nullptr;
        std::weak_ptr<Lifetime> life;
        void* target = nullptr;  // the faded component
        Vec3 from{}, to{};
        float duration = 0;
        float elapsed = 0;
        Ease ease = Ease::OutQuad;
        bool alive = true;
        std::function<void()> on_complete;
        std::vector<Vec3> path;  // shake: offsets from the start, the last one zero
    };
    Tween* find(std::uint64_t id);
    const Tween* find(std::uint64_t id) const;
    void apply(Tween& t, float progress);

    std::vector<Tween> tweens_;
    std::uint64_t next_id_ = 1;
    Random random_;  // shakes draw here so that effects never shift the game's own draws
};

}  // namespace eng
