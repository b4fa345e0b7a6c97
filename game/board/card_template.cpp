#include "game/board/card_template.h"

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/scene_values.h"
#include "game/ui/object_builders.h"

namespace fog {

namespace {

using build::child;
using build::sprite;

eng::TextLabel& text(eng::GameObject& obj, float size, eng::TextAlign align, bool bold) {
    auto& t = obj.add<eng::TextLabel>();
    t.size = size;
    t.align = align;
    t.bold = bold;
    return t;
}

using Decoration = Card::Decoration;

// A card holds back the serials of the objects it was once made of, in their old order: root, Visual, nine
// places (picture, name, the two numbers and their marks, which Visual now carries itself, then frame, hit
// flash, fight marker), Overlay, two places (shadow, timer bar). A decoration made late takes its old place,
// so no other object's serial moves and runs compare as before.
constexpr std::uint64_t kVisualPlaces = 9;
constexpr std::uint64_t kOverlayPlaces = 2;

std::uint64_t serial_step(Decoration d) {
    switch (d) {
        case Decoration::Frame:
            return 8;
        case Decoration::White:
            return 9;
        case Decoration::BattleIcon:
            return 10;
        case Decoration::Shadow:
            return 12;
        case Decoration::ProgressBar:
            return 13;
    }
    return 0;
}

// Makes one hidden decoration under the card's Visual or Overlay and sets the card's field for it.
eng::GameObject* make_decoration(Card& card, Decoration d) {
    eng::GameObject& root = card.game_object();
    eng::Transform& t = root.transform();
    // A card taken apart (Destroy_Card) has lost its two own children: nothing hangs on it any more.
    if (t.child_count() < 2) return nullptr;
    eng::GameObject& visual = t.child(0)->game_object();
    eng::GameObject& overlay = t.child(1)->game_object();
    if (visual.destroy_pending() || overlay.destroy_pending()) return nullptr;

    eng::Scene& scene = root.scene();
    const float w = kCardWidth, h = kCardHeight;
    auto hidden = [&](const char* name, eng::GameObject& group, eng::Vec3 at) -> eng::GameObject& {
        eng::GameObject& obj = scene.create_kept(root.serial() + serial_step(d), name, &group.transform());
        obj.transform().set_local_position(at);
        obj.set_active(false);
        return obj;
    };
    eng::GameObject* made = nullptr;
    switch (d) {
        case Decoration::Frame: {
            eng::GameObject& frame = hidden("Frame", visual, {0, 0, -0.0015f});
            card.frame_sp =
                &sprite(frame, "shape:frame", {w + 0.1f, h + 0.1f}, eng::Color::rgb255(200, 200, 200));
            card.frame = &frame;
            made = &frame;
            break;
        }
        case Decoration::White: {
            eng::GameObject& white = hidden("White", visual, {0, 0, -0.0018f});
            sprite(white, "shape:round", {w, h}, {1, 1, 1, 0.85f});
            card.white = &white;
            made = &white;
            break;
        }
        case Decoration::BattleIcon: {
            eng::GameObject& battle = hidden("BattleIcon", visual, {w / 2 - 0.05f, h / 2 - 0.05f, -0.0019f});
            sprite(battle, "emoji:2694", {0.36f, 0.36f}, {1, 1, 1, 1});
            card.battle_icon = &battle;
            made = &battle;
            break;
        }
        case Decoration::Shadow: {
            eng::GameObject& shadow = hidden("Shadow", overlay, {0.1f, -0.14f, 0.004f});
            sprite(shadow, "shape:shadow", {w + 0.15f, h + 0.15f}, {0, 0, 0, 0.45f});
            card.shadow = &shadow;
            made = &shadow;
            break;
        }
        case Decoration::ProgressBar: {
            eng::GameObject& bar_obj = hidden("ProgressBar", overlay, {0, kTimerBarY, -0.003f});
            auto& fill = bar_obj.add<eng::FillImage>();
            fill.size = {w - 0.1f, kTimerBarHeight};
            fill.color = {0.45f, 0.85f, 0.4f, 1};
            fill.back = {0.05f, 0.05f, 0.05f, 0.7f};
            auto& bar = bar_obj.add<ProgressBar>();
            bar.bar = &fill;
            bar.isload = true;
            bar.card = &card;
            card.progress_bar = &bar_obj;
            made = &bar_obj;
            break;
        }
    }
    if (made) scene.awake_tree(*made);
    return made;
}

}  // namespace

eng::GameObject& build_card_object(eng::Scene& scene, const SceneValues& values, const std::string& name) {
    const float w = kCardWidth, h = kCardHeight;
    eng::GameObject& root = scene.create(name);
    // A board of thousands of cards: each list is made once at its size. Visual and Overlay, and the card
    // stacked on this one.
    root.reserve_components(5);
    root.transform().reserve_children(3);
    root.tag = "Card";
    root.layer = "Card";
    sprite(root, "shape:round", {w, h}, {0.9f, 0.9f, 0.9f, 1});
    root.add<eng::Area>().set_size({w, h});  // settles once its arrival is over
    root.add<eng::Body>().linear_damping = 6;
    root.add<eng::AudioSource>();

    // Local z: a few thousandths nearer than the body, well short of the 0.01 step of a stacked card.
    // Visual itself carries the picture, the name and the corner numbers with their marks, each drawn at its
    // own offset: a board of thousands of cards holds three objects per card instead of nine.
    eng::GameObject& visual = child(scene, "Visual", root.transform(), {0, 0, -0.002f});
    visual.reserve_components(6);
    auto& icon_sprite = sprite(visual, "", {0.72f, 0.72f}, {1, 1, 1, 1});
    icon_sprite.offset = {0, -0.08f, -0.001f};
    auto& name_text = text(visual, 0.15f, eng::TextAlign::Center, true);
    name_text.box = {w - 0.1f, 0.25f};
    name_text.offset = {0, h / 2 - 0.15f, -0.001f};
    auto& right_text = text(visual, 0.19f, eng::TextAlign::Center, true);
    right_text.offset = {w / 2 - 0.2f, -h / 2 + 0.16f, -0.001f};
    auto& left_text = text(visual, 0.19f, eng::TextAlign::Center, true);
    left_text.offset = {-w / 2 + 0.2f, -h / 2 + 0.16f, -0.001f};
    // Marks sit inward of their numbers, under the picture, so one or two digits never reach them.
    auto& right_mark = sprite(visual, "", {0.17f, 0.17f}, {1, 1, 1, 1});
    right_mark.offset = {w / 2 - 0.39f, -h / 2 + 0.16f, -0.001f};
    right_mark.visible = false;
    auto& left_mark = sprite(visual, "", {0.17f, 0.17f}, {1, 1, 1, 1});
    left_mark.offset = {-w / 2 + 0.39f, -h / 2 + 0.16f, -0.001f};
    left_mark.visible = false;
    // The frame, hit flash and fight marker are made when first needed (make_decoration).
    scene.keep_serials(kVisualPlaces);

    child(scene, "Overlay", root.transform(), {0, 0, 0});
    scene.keep_serials(kOverlayPlaces);  // shadow, timer bar

    Card& card = root.add<Card>();
    card.make_decoration = &make_decoration;
    card.icon = &icon_sprite;
    card.name_text = &name_text;
    card.right_text = &right_text;
    card.left_text = &left_text;
    card.right_mark = &right_mark;
    card.left_mark = &left_mark;
    card.enemy.resize(static_cast<size_t>(std::max(0, values.card_enemy_slots)));
    return root;
}

void add_card_template(eng::Scene& scene, const SceneValues& values) {
    const SceneValues* v = &values;
    scene.add_template("Card",
                       [v](eng::Scene& s) -> eng::GameObject& { return build_card_object(s, *v, "Card"); });
}

}  // namespace fog
