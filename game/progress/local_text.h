#pragma once
#include <string>

#include "engine/object.h"

namespace fog {

// Fills the text label on its object from the text table once the tables are loaded: the scene is built
// before the controller reads them, so labels made with the scene cannot be written at build time.
class LocalText : public eng::Behaviour {
  public:
    std::string key;
    void start() override;
};

// The sell area in the strip above the board; it follows the board's top edge as the board grows and
// lights up while a stack is dragged, so the player sees where to drop.
class SellArea : public eng::Behaviour {
  public:
    float y_above = 0;
    float base_x = 0;
    float base_y = 0;
    float applied_scale = 1;
    eng::Ref<eng::GameObject> glow;
    void update(float dt) override;
};

class GameController;
// How far above the board's top edge the strip's centre sits: at least `y_above`, and always far enough
// that a card at the top edge stays clear of the strip at its current scale.
float strip_lift(const GameController& gc, float y_above);
float strip_lift(const GameController& gc);
// Keeps a strip object above the board's top edge, spread from x = 0 as the strip grows, `base_y` above the
// strip's first row; `applied` is the strip scale the object last took, so a press-scale tween in between is
// left alone.
void follow_strip(eng::Transform& t, const GameController& gc, eng::Vec2 base, float y_above, float& applied);

}  // namespace fog
