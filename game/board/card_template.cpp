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

}  // namespace

eng::GameObject& build_card_object(eng::Scene& scene, const SceneValues& values, const std::string& name) {
    const float w = kCardWidth, h = kCardHeight;
    eng::GameObject& root = scene.create(name);
    root.tag = "Card";
    root.layer = "Card";
    sprite(root, "shape:round", {w, h}, {0.9f, 0.9f, 0.9f, 1});
    root.add<eng::Area>().set_size({w, h});
    root.add<eng::Body>().linear_damping = 6;
    root.add<eng::AudioSource>();

    // Local z: a few thousandths nearer than the body, well short of the 0.01 step of a stacked card.
    eng::GameObject& visual = child(scene, "Visual", root.transform(), {0, 0, -0.002f});
    eng::GameObject& icon = child(scene, "Icon", visual.transform(), {0, -0.08f, -0.001f});
    auto& icon_sprite = sprite(icon, "", {0.72f, 0.72f}, {1, 1, 1, 1});
    eng::GameObject& name_obj = child(scene, "Name", visual.transform(), {0, h / 2 - 0.15f, -0.001f});
    auto& name_text = text(name_obj, 0.15f, eng::TextAlign::Center, true);
    name_text.box = {w - 0.1f, 0.25f};
    eng::GameObject& right =
        child(scene, "Right", visual.transform(), {w / 2 - 0.2f, -h / 2 + 0.16f, -0.001f});
    auto& right_text = text(right, 0.19f, eng::TextAlign::Center, true);
    eng::GameObject& left =
        child(scene, "Left", visual.transform(), {-w / 2 + 0.2f, -h / 2 + 0.16f, -0.001f});
    auto& left_text = text(left, 0.19f, eng::TextAlign::Center, true);
    // Marks sit inward of their numbers, under the picture, so one or two digits never reach them.
    eng::GameObject& right_mark =
        child(scene, "RightMark", visual.transform(), {w / 2 - 0.39f, -h / 2 + 0.16f, -0.001f});
    auto& right_mark_sprite = sprite(right_mark, "", {0.17f, 0.17f}, {1, 1, 1, 1});
    right_mark.set_active(false);
    eng::GameObject& left_mark =
        child(scene, "LeftMark", visual.transform(), {-w / 2 + 0.39f, -h / 2 + 0.16f, -0.001f});
    auto& left_mark_sprite = sprite(left_mark, "", {0.17f, 0.17f}, {1, 1, 1, 1});
    left_mark.set_active(false);
    eng::GameObject& frame = child(scene, "Frame", visual.transform(), {0, 0, -0.0015f});
    auto& frame_sprite =
        sprite(frame, "shape:frame", {w + 0.1f, h + 0.1f}, eng::Color::rgb255(200, 200, 200));
    frame.set_active(false);
    eng::GameObject& white = child(scene, "White", visual.transform(), {0, 0, -0.0018f});
    sprite(white, "shape:round", {w, h}, {1, 1, 1, 0.85f});
    white.set_active(false);
    eng::GameObject& battle =
        child(scene, "BattleIcon", visual.transform(), {w / 2 - 0.05f, h / 2 - 0.05f, -0.0019f});
    sprite(battle, "emoji:2694", {0.36f, 0.36f}, {1, 1, 1, 1});
    battle.set_active(false);

    eng::GameObject& overlay = child(scene, "Overlay", root.transform(), {0, 0, 0});
    eng::GameObject& shadow = child(scene, "Shadow", overlay.transform(), {0.1f, -0.14f, 0.004f});
    sprite(shadow, "shape:shadow", {w + 0.15f, h + 0.15f}, {0, 0, 0, 0.45f});
    shadow.set_active(false);
    eng::GameObject& bar_obj = child(scene, "ProgressBar", overlay.transform(), {0, h / 2 + 0.14f, -0.003f});
    auto& fill = bar_obj.add<eng::FillImage>();
    fill.size = {w - 0.1f, 0.12f};
    fill.color = {0.45f, 0.85f, 0.4f, 1};
    fill.back = {0.05f, 0.05f, 0.05f, 0.7f};
    auto& bar = bar_obj.add<ProgressBar>();
    bar.bar = &fill;
    bar.isload = true;
    bar_obj.set_active(false);

    Card& card = root.add<Card>();
    card.frame = &frame;
    card.shadow = &shadow;
    card.progress_bar = &bar_obj;
    card.icon = &icon_sprite;
    card.name_text = &name_text;
    card.right_text = &right_text;
    card.left_text = &left_text;
    card.right_mark = &right_mark_sprite;
    card.left_mark = &left_mark_sprite;
    card.white = &white;
    card.battle_icon = &battle;
    card.frame_sp = &frame_sprite;
    card.enemy.resize(static_cast<size_t>(std::max(0, values.card_enemy_slots)));
    return root;
}

void add_card_template(eng::Scene& scene, const SceneValues& values) {
    const SceneValues* v = &values;
    scene.add_template("Card",
                       [v](eng::Scene& s) -> eng::GameObject& { return build_card_object(s, *v, "Card"); });
}

}  // namespace fog
