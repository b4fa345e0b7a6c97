#pragma once
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/scene.h"

namespace fog {

// Press-scale of a control: shrinks while pressed, clicks when released.
// On desktop a control also lights up while the mouse rests over it and darkens while pressed.
class Btn_Scale : public eng::Behaviour {
  public:
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_up(const eng::PointerEvent& e) override;
    void update(float dt) override;

    enum class Look { Rest, Hover, Pressed };
    Look look() const { return look_; }

  private:
    Look look_ = Look::Rest;
    bool pressed_ = false;
    bool base_known_ = false;
    eng::Color base_{};
};

// A screen control: runs on_click when a press that began on it is released over it. Its object's name is
// the name of the operation it runs, so scripts and tests can press it by name.
class Control : public eng::Behaviour {
  public:
    std::function<void()> on_click;
    bool wants_pointer() const override { return true; }
    void on_pointer_up(const eng::PointerEvent& e) override;
};

// Takes presses on its screen box and does nothing with them, so a full-screen mask keeps them from what
// lies beneath it.
class PointerBlock : public eng::Behaviour {
  public:
    bool wants_pointer() const override { return true; }
};

// A notice's hold on the screen: while its "Show" flag is set it takes every press that its controls do not,
// so a card, a pack or the book behind a question waits until it is answered.
class NoticeBlock : public eng::Behaviour {
  public:
    eng::Ref<eng::Animator> animator;
    bool wants_pointer() const override { return animator && animator->get_bool("Show"); }
};

// Keeps an object's transform in step with its animator flags, so that what is hidden takes no presses.
// The window's renderer plays the look of the flags itself (pop, slide, bounce) on top of the transform, so
// nothing here animates on the way in: "Show" sets the scale to 1 at once and shrinks it to 0 over the
// renderer's 0.15 s way out; "Down" puts the panel at shown_pos at once and back at hidden_pos once the
// renderer's 0.3 s slide out is over; "Jump" leaves the transform alone.
class FlagAnimation : public eng::Behaviour {
  public:
    enum class Mode { Show, Down, Jump };
    static constexpr float kShowOut = 0.15f;
    static constexpr float kDownOut = 0.3f;

    Mode mode = Mode::Show;
    eng::Ref<eng::Animator> animator;
    eng::Vec3 hidden_pos{};  // Down: where the panel rests when the flag is clear
    eng::Vec3 shown_pos{};
    float amount = 0;  // 1 shown, falling to 0 over the way out
    float fit = 1;     // Show: the shown scale, below 1 where the window is too small for the whole object

    void update(float dt) override;
};

// Building blocks for screen objects, in reference pixels of the 1280 x 720 screen (y up).
namespace ui {

struct Style {
    static constexpr eng::Color panel{0.13f, 0.12f, 0.11f, 0.94f};
    static constexpr eng::Color button{0.86f, 0.74f, 0.49f, 1};
    static constexpr eng::Color button_text{0.16f, 0.12f, 0.07f, 1};
    static constexpr eng::Color text{0.96f, 0.94f, 0.88f, 1};
    static constexpr eng::Color dim{0.62f, 0.6f, 0.56f, 1};
};

// A root screen object anchored to the screen (anchor 0..1, y up), or a child of parent.
eng::GameObject& node(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                      eng::Vec3 pos, eng::Vec2 size);
// A rounded panel.
eng::GameObject& panel(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                       eng::Vec3 pos, eng::Vec2 size, eng::Color color = Style::panel);
eng::TextLabel& label(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec3 pos,
                      const std::string& text, float size, eng::Color color = Style::text,
                      eng::TextAlign align = eng::TextAlign::Center, eng::Vec2 box = {0, 0});
// A pressable control with press-scale and a text.
eng::GameObject& button(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                        eng::Vec3 pos, eng::Vec2 size, const std::string& text,
                        std::function<void()> on_click, eng::Color color = Style::button);
// A notice: a root object whose first child carries the animator flag "Show" and holds the contents.
// Returns the root; add contents to root.transform().child(0).
eng::GameObject& notice(eng::Scene& scene, const std::string& name, eng::Vec2 size);

}  // namespace ui
}  // namespace fog
