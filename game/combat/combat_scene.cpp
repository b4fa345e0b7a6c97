/*
 * Registers builders for the fog, the bolt and the hit effect, which the scene runs when a
 * template is instantiated. The fog is assembled from the shared card object and the scene values;
 * the other two are a sprite with one behaviour. Data that differs per bolt is filled in by the
 * code that instantiates it.
 */
#include "game/combat/combat_scene.h"

#include "engine/render/components.h"
#include "game/board/card_template.h"
#include "game/board/destroy_by_time.h"
#include "game/combat/bolt.h"
#include "game/combat/fog.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"

namespace fog {

namespace {

// A fog is a card part that cannot be picked up, with its countdown over the card's own timer bar slot. The
// bar hangs under the card's second part, so the object keeps exactly its two own children.
eng::GameObject& build_fog(eng::Scene& scene, const SceneValues& values, const std::string& enemy_template) {
    eng::GameObject& root = build_card_object(scene, values, "Fog");
    root.tag = "Fog";
    Fog& f = root.add<Fog>();
    f.card = enemy_template;
    f.load_time = values.fog_countdown;
    f.card_id = values.fog_card_id;
    // The table lets the loop reach six separate members, and its order ties group g to
    // fog_groups[g]. Raising kFogGroups without adding a member here would leave a null pointer
    // for the loop to follow.
    std::vector<std::string>* groups[SceneValues::kFogGroups] = {&f.enemy_1, &f.enemy_2, &f.enemy_3,
                                                                 &f.enemy_4, &f.enemy_5, &f.enemy_6};
    for (int g = 0; g < SceneValues::kFogGroups; ++g) *groups[g] = values.fog_groups[static_cast<size_t>(g)];

    // build_card_object must have made at least two children, as child(1) is used unchecked.
    eng::Transform& overlay = *root.transform().child(1);
    eng::GameObject& bar = scene.create("FogBar", &overlay);
    // Half the card's height plus 0.14 puts the bar just above the top edge; the small negative z
    // brings it slightly toward the viewer.
    bar.transform().set_local_position({0, kCardHeight / 2 + 0.14f, -0.003f});
    auto& fill = bar.add<eng::FillImage>();
    fill.size = {kCardWidth - 0.1f, 0.12f};
    fill.color = {0.62f, 0.45f, 0.85f, 1};
    fill.back = {0.05f, 0.05f, 0.05f, 0.7f};
    fill.set_fill_amount(1);
    f.bar = &fill;
    return root;
}

eng::GameObject& build_bolt(eng::Scene& scene) {
    eng::GameObject& root = scene.create("Bolt");
    auto& glow = root.add<eng::SpriteRenderer>();
    glow.picture = "emoji:2728";
    glow.size = {0.42f, 0.42f};
    // The bolt has no target yet: Fight::Volley sets it right after instantiating, and a bolt that
    // starts without one destroys itself.
    root.add<Bolt>();
    return root;
}

eng::GameObject& build_effect(eng::Scene& scene) {
    eng::GameObject& root = scene.create("Effect");
    auto& burst = root.add<eng::SpriteRenderer>();
    burst.picture = "emoji:1F4A5";
    burst.size = {0.7f, 0.7f};
    root.add<DestroyByTime>().lifetime = 0.3f;
    return root;
}

}  // namespace

void build_combat_scene(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    // The fog builder keeps this pointer, so values must outlive the templates. The card
    // template's name is copied instead, and a later change of gc.card does not affect fogs.
    const SceneValues* v = &values;
    std::string enemy_template = gc.card;
    scene.add_template(gc.fog, [v, enemy_template](eng::Scene& s) -> eng::GameObject& {
        return build_fog(s, *v, enemy_template);
    });
    scene.add_template("Bolt", [](eng::Scene& s) -> eng::GameObject& { return build_bolt(s); });
    scene.add_template("Effect", [](eng::Scene& s) -> eng::GameObject& { return build_effect(s); });
}

}  // namespace fog
