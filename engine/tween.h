#pragma once
#include <cstdint>
#include <functional>

#include "engine/math.h"

namespace eng {

class GameObject;
class SpriteRenderer;
class TextLabel;
class FillImage;
class TweenSystem;

enum class Ease { OutQuad, Linear, InOutQuad };

// Handle to a running tween. Completion runs once, after the final value is applied; a tween whose object is
// destroyed, or that is killed, stops without calling it.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* sys, std::uint64_t id) : sys_(sys), id_(id) {}
    TweenHandle& on_complete(std::function<void()> fn);
    TweenHandle& ease(Ease e);
    void kill();
    bool active() const;
    std::uint64_t id() const { return id_; }

  private:
    TweenSystem* sys_ = nullptr;
    std::uint64_t id_ = 0;
};

// Tweens run in engine frame time; the game's speed factor never changes their durations.
class Tweens {
  public:
    explicit Tweens(TweenSystem& sys) : sys_(sys) {}
    TweenHandle move(GameObject& obj, Vec3 world_to, float seconds);
    TweenHandle local_move(GameObject& obj, Vec3 local_to, float seconds);
    TweenHandle move_x(GameObject& obj, float world_x, float seconds);
    TweenHandle move_y(GameObject& obj, float world_y, float seconds);
    TweenHandle scale(GameObject& obj, Vec3 to, float seconds);
    TweenHandle scale(GameObject& obj, float to, float seconds) {
        return scale(obj, Vec3{to, to, to}, seconds);
    }
    TweenHandle fade(SpriteRenderer& r, float alpha, float seconds);
    TweenHandle fade(TextLabel& t, float alpha, float seconds);
    TweenHandle fade(FillImage& img, float alpha, float seconds);
    // Shakes the local position around where it starts; vibrato = shakes per second, randomness in degrees.
    TweenHandle shake_position(GameObject& obj, float seconds, float strength, int vibrato = 10,
                               float randomness = 90, bool fade_out = true);
    // Kills every tween on the object (not its children).
    void kill_all(GameObject& obj);

  private:
    TweenSystem& sys_;
};

}  // namespace eng
