/*
 * Supplies the behaviours behind buttons and pop-ups and the functions that assemble them from
 * nodes, panels and labels. A button joins two independent behaviours: Btn_Scale gives the
 * feedback of size, tint and sound, while Control decides whether a release counts as a click. A
 * notice is driven by an animator flag that FlagAnimation turns into the scale of its body.
 */
#include "game/ui/ui.h"

#include <algorithm>

#include "engine/render/screen.h"
#include "game/core/game_controller.h"

namespace fog {

void Btn_Scale::on_pointer_down(const eng::PointerEvent&) {
    pressed_ = true;
    scene().tweens().scale(game_object(), 0.9f, 0.1f);
}

void Btn_Scale::update(float) {
    auto* paint = game_object().get<eng::SpriteRenderer>();
    if (!paint) return;
    if (!base_known_) {
        // The resting colour is read on the first update that finds a sprite, after the builder
        // has set it. All tints are computed from this copy, so repeated hovering does not add up.
        base_ = paint->color;
        base_known_ = true;
    }
    Look look = Look::Rest;
    // A press outranks hovering, so a held button stays dark even with the pointer over it.
    if (pressed_) {
        look = Look::Pressed;
    } else if (const auto& at = scene().input().hover()) {
        const eng::Camera* cam = scene().main_camera();
        const eng::Vec2 viewport = cam ? cam->viewport() : eng::reference_screen;
        if (eng::screen_hit(game_object(), *at, viewport)) look = Look::Hover;
    }
    // The colour is written only when the look changes, not each frame.
    if (look == look_) return;
    look_ = look;
    // Hover brightens by 12 percent and a press darkens by 18. Channels are capped at 1: 0.95 *
    // 1.12 = 1.064 becomes 1. Alpha keeps its resting value.
    const float k = look == Look::Hover ? 1.12f : look == Look::Pressed ? 0.82f : 1.0f;
    paint->color = {std::min(1.0f, base_.r * k), std::min(1.0f, base_.g * k), std::min(1.0f, base_.b * k),
                    base_.a};
}

void Btn_Scale::on_pointer_up(const eng::PointerEvent&) {
    pressed_ = false;
    scene().tweens().scale(game_object(), 1.0f, 0.1f);
    // The controller of this scene, not the singleton: that one outlives its scene on the title screen.
    eng::GameObject* owner = scene().find("GameController");
    auto* gc = owner ? owner->get<GameController>() : nullptr;
    // The click sound is the first in the list; without a controller, audio source or sounds the
    // button works silently.
    if (gc && gc->audio && !gc->sounds.empty()) gc->audio->play(gc->sounds[0]);
}

void Control::on_pointer_up(const eng::PointerEvent& e) {
    eng::Vec2 viewport = scene().main_camera() ? scene().main_camera()->viewport() : eng::reference_screen;
    // A release counts only if it lands on the object while it is still active, so sliding off the
    // button cancels the press.
    if (on_click && game_object().active_in_hierarchy() && eng::screen_hit(game_object(), e.screen, viewport))
        on_click();
}

void FlagAnimation::update(float dt) {
    if (!animator) return;
    eng::Transform& t = animator->game_object().transform();
    switch (mode) {
        case Mode::Show: {
            // Opens at once and closes gradually: when the flag drops, amount falls linearly to 0
            // over kShowOut seconds. A quarter of that time leaves 0.75, multiplied by fit to give
            // the scale.
            amount = animator->get_bool("Show") ? 1 : std::max(0.0f, amount - dt / kShowOut);
            t.set_local_scale({amount * fit, amount * fit, 1});
            break;
        }
        case Mode::Down: {
            amount = animator->get_bool("Down") ? 1 : std::max(0.0f, amount - dt / kDownOut);
            // Here amount is just a delay: the object stays at shown_pos until it reaches 0, then
            // moves to hidden_pos in one step.
            t.set_local_position(amount > 0 ? shown_pos : hidden_pos);
            break;
        }
        case Mode::Jump:
            break;
    }
}

namespace ui {

eng::GameObject& node(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                      eng::Vec3 pos, eng::Vec2 size) {
    eng::GameObject& obj = scene.create(name, parent);
    auto& rect = obj.add<eng::ScreenRect>();
    rect.anchor = anchor;
    rect.size = size;
    obj.transform().set_local_position(pos);
    return obj;
}

eng::GameObject& panel(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                       eng::Vec3 pos, eng::Vec2 size, eng::Color color) {
    // The node's rectangle and the sprite get the same size, so the area that takes presses
    // matches what is drawn.
    eng::GameObject& obj = node(scene, name, parent, anchor, pos, size);
    auto& sprite = obj.add<eng::SpriteRenderer>();
    sprite.picture = "shape:round";
    sprite.color = color;
    sprite.size = size;
    return obj;
}

eng::TextLabel& label(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec3 pos,
                      const std::string& text, float size, eng::Color color, eng::TextAlign align,
                      eng::Vec2 box) {
    // Without a box width the rectangle has zero size, while the text component still receives the
    // box as given.
    eng::GameObject& obj = node(scene, name, parent, {0.5f, 0.5f}, pos, box.x > 0 ? box : eng::Vec2{0, 0});
    auto& t = obj.add<eng::TextLabel>();
    t.set_text(text);
    t.size = size;
    t.color = color;
    t.align = align;
    t.box = box;
    return t;
}

eng::GameObject& button(eng::Scene& scene, const std::string& name, eng::Transform* parent, eng::Vec2 anchor,
                        eng::Vec3 pos, eng::Vec2 size, const std::string& text,
                        std::function<void()> on_click, eng::Color color) {
    eng::GameObject& obj = panel(scene, name, parent, anchor, pos, size, color);
    obj.add<Btn_Scale>();
    obj.add<Control>().on_click = std::move(on_click);
    if (!text.empty())
        label(scene, name + "_Text", &obj.transform(), {0, 0, 0}, text, size.y * 0.42f, Style::button_text);
    // The caption is 0.42 of the button's height, about 20 for a height of 48; an empty text makes
    // no caption object.
    return obj;
}

eng::GameObject& notice(eng::Scene& scene, const std::string& name, eng::Vec2 size) {
    eng::GameObject& root = node(scene, name, nullptr, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    // Opaque: a card behind a notice must not ghost through its text.
    eng::Color solid = Style::panel;
    solid.a = 1;
    eng::GameObject& body =
        panel(scene, name + "_Body", &root.transform(), {0.5f, 0.5f}, {0, 0, 0}, size, solid);
    auto& anim = body.add<eng::Animator>();
    // First among the body's children, so the notice's own controls lie over it.
    node(scene, name + "_Block", &body.transform(), {0.5f, 0.5f}, {0, 0, 0}, {8000, 8000})
        .add<NoticeBlock>()
        .animator = &anim;
    // The body starts at scale 0 and the root inactive, so showing a notice takes two things:
    // activating the root and raising "Show" on the body's animator.
    body.transform().set_local_scale({0, 0, 1});
    // Sits on the root but scales the body, because it acts on the object that holds the animator.
    auto& play = root.add<FlagAnimation>();
    play.mode = FlagAnimation::Mode::Show;
    play.animator = &anim;
    root.set_active(false);
    return root;
}

}  // namespace ui
}  // namespace fog
