/*
 * Assembles the playable scene in code and registers the builders for "Main" and "Game". Building
 * goes from the camera to the controller, which is filled with start values, then to boards,
 * counters and the card template, and finally to the subsystems' own builders. These share the
 * controller as the place where references are kept, so its fields are set before they run.
 * Nothing is woken until all objects exist, and the controller wakes last.
 */
#include "game/scenes/game_scene.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/board/board_scene.h"
#include "game/board/card_template.h"
#include "game/board/progress_bar.h"
#include "game/combat/combat_scene.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/flow_scene.h"
#include "game/flow/main_window.h"
#include "game/progress/progress_scene.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

eng::Color to_color(const SceneValues::Rgb& c) {
    return eng::Color::rgb255(c.r, c.g, c.b);
}

// The level's board: the bounds of that storage level with a margin for the cards' own size.
void build_board_backgrounds(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    struct Extent {
        float max_x, max_y, min_x, min_y;
    };
    static constexpr Extent extents[4] = {{6.5f, 1.3f, -6.5f, -3.3f},
                                          {8.3f, 2.2f, -8.3f, -4.3f},
                                          {10.1f, 3.5f, -10.1f, -5.3f},
                                          {12, 4.4f, -12, -6.4f}};
    for (int level = 0; level < 4; ++level) {
        const Extent& e = extents[level];
        eng::GameObject& board = scene.create("Board_" + std::to_string(level));
        auto& sprite = board.add<eng::SpriteRenderer>();
        sprite.picture = "shape:round";
        sprite.color = to_color(values.board_bg[static_cast<size_t>(level)]);
        // The margins are 1.6 in width and 2.0 in height. Level 0 becomes 13 + 1.6 = 14.6 wide and
        // 4.6 + 2.0 = 6.6 high.
        sprite.size = {e.max_x - e.min_x + 1.6f, e.max_y - e.min_y + 2.0f};
        // Centred on the bounds, then lowered by 0.1: level 0 lies at y = -1 - 0.1 = -1.1. Depth
        // 20 keeps the board in front of the controller object at 30, with the camera at -50.
        board.transform().set_position({(e.max_x + e.min_x) / 2, (e.max_y + e.min_y) / 2 - 0.1f, 20});
        board.set_active(false);
        // Appended in level order, so the index in bg equals the storage level. All four start
        // inactive.
        gc.bg.emplace_back(&board);
    }
}

// Makes a chip with an icon on its left and an empty label, and returns the label for the
// controller to fill. x is the chip's centre measured from the left edge of the screen; at 196
// wide, centres 204 apart leave gaps of 8.
eng::TextLabel& counter(eng::Scene& scene, const std::string& name, eng::Transform& hud, float x,
                        const std::string& emoji) {
    eng::GameObject& chip =
        ui::panel(scene, name + "_Chip", &hud, {0, 0}, {x, 34, 0}, {196, 48}, {0.09f, 0.08f, 0.07f, 0.82f});
    eng::GameObject& pic =
        ui::node(scene, name + "_Icon", &chip.transform(), {0.5f, 0.5f}, {-74, 0, 0}, {30, 30});
    auto& sprite = pic.add<eng::SpriteRenderer>();
    sprite.picture = "emoji:" + emoji;
    sprite.size = {30, 30};
    return ui::label(scene, name, &chip.transform(), {16, 0, 0}, "", 17, ui::Style::text,
                     eng::TextAlign::Center, {170, 40});
}

// Counters along the bottom left: the top of the screen belongs to the shop strip over the board.
void build_hud(eng::Scene& scene, GameController& gc) {
    // An empty root of zero size; the chips anchor themselves to the bottom left corner and use it
    // only as a common parent.
    eng::GameObject& hud = ui::node(scene, "Hud", nullptr, {0, 0}, {0, 0, 0}, {0, 0});
    eng::GameObject& day = ui::panel(scene, "Day_Chip", &hud.transform(), {0, 0}, {118, 34, 0}, {216, 48},
                                     {0.09f, 0.08f, 0.07f, 0.82f});
    gc.day_text = &ui::label(scene, "Day_Text", &day.transform(), {-72, 6, 0}, "1", 22, ui::Style::text);
    ui::label(scene, "Day_Caption", &day.transform(), {-72, -14, 0}, "DAY", 11, ui::Style::dim);
    eng::GameObject& bar = ui::node(scene, "Load_bar", &day.transform(), {0.5f, 0.5f}, {30, 0, 0}, {130, 14});
    auto& fill = bar.add<eng::FillImage>();
    fill.size = {130, 14};
    fill.color = {0.98f, 0.78f, 0.33f, 1};
    fill.set_fill_amount(0);
    gc.Load_bar = &fill;

    gc.food_text = &counter(scene, "Food_Text", hud.transform(), 334, "1F356");
    gc.storage_text = &counter(scene, "Storage_Text", hud.transform(), 538, "1F4E6");
    gc.coin_text = &counter(scene, "Coin_Text", hud.transform(), 742, "1FA99");
}

}  // namespace

void build_game_scene(eng::Scene& scene, const SceneValues& values, const SceneOptions& options) {
    eng::GameObject& cam_obj = scene.create("Main Camera");
    auto& cam = cam_obj.add<eng::Camera>();
    // A size of zero or less in the values falls back to 4.
    cam.ortho_size = values.camera_size > 0 ? values.camera_size : 4;
    // Start where the camera controller's limits would put it: a little low, to show the whole board.
    float room = std::max(0.0f, static_cast<float>(values.start_storage_level) + 4 - cam.ortho_size);
    // Lowers the camera by the spare room, but by 1 at most. With size 4, level 0 leaves no room
    // and the camera stays at 0, while level 2 leaves 2 and the camera goes to -1.
    cam_obj.transform().set_position({0, -std::min(room, 1.0f), -50});
    cam.background = {0.11f, 0.12f, 0.1f, 1};
    scene.set_main_camera(&cam);

    // The controller object lies behind the board: a press on the empty board reaches it.
    eng::GameObject& ctrl_obj = scene.create("GameController");
    ctrl_obj.transform().set_position({0, 0, 30});
    scene.set_pointer_fallback(&ctrl_obj);
    auto& ui_audio = ctrl_obj.add<eng::AudioSource>();
    GameController& gc = ctrl_obj.add<GameController>();
    // Set by hand at once, since nothing has woken yet and other objects look the controller up
    // through it while they wake; TaskWindow::on_enable asserts that it is there.
    GameController::instance = &gc;
    // Only the address is kept, so the values must outlive the scene.
    gc.scene_values = &values;
    gc.dev_tools = options.dev_tools;
    gc.publisher = options.publisher;
    FOG_ASSERT(options.content);
    gc.content = options.content;
    gc.camera_obj = &cam_obj;
    gc.audio = &ui_audio;
    // Day length, storage level and bounds are the values' starting figures; the controller's own
    // start-up runs later and may build on them.
    gc.max_load_value = values.day_length;
    gc.current_load_value = values.start_load_value;
    gc.storage_level = values.start_storage_level;
    gc.max_x = values.start_bounds.max_x;
    gc.max_y = values.start_bounds.max_y;
    gc.min_x = values.start_bounds.min_x;
    gc.min_y = values.start_bounds.min_y;
    for (int kind = 0; kind < SceneValues::kKinds; ++kind) {
        // One entry is pushed per kind in ascending order, so both background lists can be indexed
        // by kind.
        gc.card_bg.push_back("shape:round");
        gc.card_bg_color.push_back(to_color(values.card_bg[static_cast<size_t>(kind)]));
        if (auto* set = gc.icon_set(kind)) {
            // Emptied first so that the pictures begin at index 0. Their order must follow the
            // values' picture set, because cards are matched to pictures by index. A kind without
            // an icon set is skipped.
            set->clear();
            for (const auto& cp : values.picture_set(kind)) set->push_back("emoji:" + cp);
        }
    }

    build_board_backgrounds(scene, gc, values);
    build_hud(scene, gc);
    add_card_template(scene, values);

    // The subsystem builders come after the controller's fields, HUD and card template, and before
    // anything wakes, so they may refer to all of these.
    build_board_scene(scene, gc, values);
    build_progress_scene(scene, gc, values);
    build_flow_scene(scene, gc, values);
    build_combat_scene(scene, gc, values);

    // Everything else wakes first: the controller's start-up restores the board onto a complete scene.
    for (eng::GameObject* root : scene.roots())
        if (root != &ctrl_obj) scene.awake_tree(*root);
    scene.awake_tree(ctrl_obj);
}

void register_scenes(eng::Engine& engine, const SceneValues& values, const SceneOptions& options) {
    // The builders run later, whenever a scene is loaded. They hold the address of the values,
    // which must stay alive that long, but their own copy of the options, which may be a temporary
    // of the caller.
    const SceneValues* v = &values;
    Publisher* publisher = options.publisher;
    engine.register_scene("Main",
                          [v, publisher](eng::Scene& scene) { build_main_scene(scene, *v, publisher); });
    engine.register_scene("Game", [v, options](eng::Scene& scene) { build_game_scene(scene, *v, options); });
}

}  // namespace fog
