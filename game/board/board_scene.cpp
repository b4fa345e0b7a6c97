/*
 * Gives the scene its builders for the tutorial indicator, the jumping text and the puff of a
 * vanishing card, and lays out the debug panel. The three are registered by name as functions that
 * each create a root object, hang its children on it and wire them into its behaviour. The debug
 * panel is built directly, once, along with the scene.
 */
#include "game/board/board_scene.h"

#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/board/debug_field.h"
#include "game/board/destroy_by_time.h"
#include "game/board/indicator.h"
#include "game/board/jump_text.h"
#include "game/board/vanish_puff.h"
#include "game/core/game_controller.h"
#include "game/ui/object_builders.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

using build::child;
using build::sprite;

// Children in the order the tip code relies on: 0 marker, 1 pointer, 2 tip text. They sit nearer the
// viewer than the card the pointer rests on.
eng::GameObject& build_indicator(eng::Scene& scene) {
    eng::GameObject& root = scene.create("Indicator");
    root.add<Indicator>();
    eng::GameObject& marker = child(scene, "Marker", root, {0, 0, -0.5f});
    sprite(marker, "shape:frame", {1.25f, 1.6f}, {1, 0.92f, 0.45f, 0.9f});
    eng::GameObject& pointer = child(scene, "Pointer", root, {0, 0.95f, -0.55f});
    sprite(pointer, Indicator::kPointsDown, {0.5f, 0.5f}, {1, 1, 1, 1});
    eng::GameObject& tip = child(scene, "Tip", root, {0, 1.45f, -0.55f});
    // Backing and label share one object and one depth, so the sprite's order, not z, sets it
    // apart from the text.
    sprite(tip, "shape:round", {3.2f, 0.42f}, {0.1f, 0.09f, 0.08f, 0.85f}).order = -1;
    // The label has to sit on the tip itself, as the recipe code looks for it on child 2 and no
    // deeper.
    auto& text = tip.add<eng::TextLabel>();
    text.size = 0.2f;
    text.color = {1, 1, 1, 1};
    text.box = {3.0f, 0.4f};
    return root;
}

eng::GameObject& build_jump_text(eng::Scene& scene) {
    eng::GameObject& root = scene.create("JumpText");
    auto& jt = root.add<JumpText>();
    eng::GameObject& back = child(scene, "Back", root, {0, 0, -0.6f});
    jt.sp = &sprite(back, "shape:circle", {0.36f, 0.36f}, {0.75f, 0.1f, 0.08f, 1});
    // The body is on the root, so disc and text move as one.
    jt.rb = &root.add<eng::Body>();
    // A hair nearer the viewer than the disc at -0.6, so the text is not hidden by it.
    eng::GameObject& label = child(scene, "Text", root, {0, 0, -0.61f});
    auto& text = label.add<eng::TextLabel>();
    text.size = 0.16f;
    text.bold = true;
    text.color = {1, 1, 1, 1};
    jt.text = &text;
    return root;
}

eng::GameObject& build_card_dis_effect(eng::Scene& scene) {
    eng::GameObject& root = scene.create("CardDisEffect");
    auto& puff = root.add<VanishPuff>();
    puff.sprite = &sprite(root, "shape:circle", {1.0f, 1.0f}, {0.95f, 0.93f, 0.88f, 0.8f});
    // Slightly longer than the puff's own time, so the object outlasts the effect.
    root.add<DestroyByTime>().lifetime = VanishPuff::kTime + 0.05f;
    return root;
}

// Bottom left of the screen, out of the way of the board and the HUD.
void build_debug_field(eng::Scene& scene, GameController& gc) {
    eng::GameObject& panel = ui::panel(scene, "DebugField", nullptr, {0, 0}, {200, 40, 0}, {380, 52});
    auto& field = panel.add<DebugField>();
    eng::GameObject& input = ui::panel(scene, "DebugField_Input", &panel.transform(), {0.5f, 0.5f},
                                       {-55, 0, 0}, {250, 38}, {0.95f, 0.94f, 0.9f, 1});
    field.input_text = &ui::label(scene, "DebugField_Text", &input.transform(), {0, 0, 0}, "", 18,
                                  ui::Style::button_text, eng::TextAlign::Center, {240, 30});
    // The reference turns empty when the field is destroyed, and a click then does nothing.
    eng::Ref<DebugField> ref(&field);
    ui::button(scene, "Spawn_Card", &panel.transform(), {0.5f, 0.5f}, {130, 0, 0}, {100, 38}, "Spawn", [ref] {
        if (ref) ref->Spawn_Card();
    });
    // The panel is built either way and only switched on or off; input and button are its children
    // and go with it.
    panel.set_active(gc.dev_tools);
}

}  // namespace

void build_board_scene(eng::Scene& scene, GameController& gc, const SceneValues&) {
    scene.add_template("Indicator", [](eng::Scene& s) -> eng::GameObject& { return build_indicator(s); });
    scene.add_template("JumpText", [](eng::Scene& s) -> eng::GameObject& { return build_jump_text(s); });
    // This name comes from the controller, so it must be set before the scene is built.
    scene.add_template(gc.card_dis_effect,
                       [](eng::Scene& s) -> eng::GameObject& { return build_card_dis_effect(s); });
    build_debug_field(scene, gc);
}

}  // namespace fog
