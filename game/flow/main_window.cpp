/*
 * Runs the title screen, from building its objects to handing over to the game scene.
 * build_main_scene creates everything, fills in the window's pointers and only then wakes the
 * tree, so the login request finds its publisher. start then lifts the cover and lets the save
 * files on disk decide which buttons show. Both ways into the game end in leave_for_game, which
 * sets leaving_ so that later presses do nothing.
 */
#include "game/flow/main_window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/publisher.h"
#include "game/core/scene_values.h"
#include "game/core/tables.h"
#include "game/flow/save_file.h"
#include "game/flow/settings_screen.h"
#include "game/ui/ui.h"

namespace fog {

void MainWindow::awake() {
    if (!publisher) return;
    // The reply may arrive after this window is gone, so the callback holds a Ref and tests it
    // instead of using this directly.
    eng::Ref<MainWindow> self(this);
    publisher->login([self](const std::string& reply) {
        if (self) self->on_login(reply);
    });
}

void MainWindow::on_login(const std::string& reply) {
    eng::log::debug("{}", reply);
    std::string uid, down;
    // A reply that fails to parse ends here: no user id is set and the game goes on without one.
    if (!parse_login_reply(reply, uid, down)) {
        eng::log::debug("login reply without uid and down");
        return;
    }
    eng::log::debug("uid {} down {}", uid, down);
    if (publisher) publisher->set_uid(uid);
    // The server can stop the game remotely.
    if (down == "true")
        if (auto* engine = scene().services().engine) engine->quit();
}

// Must name the same file that the game-over code deletes, or a lost board would be offered again.
// Without assets it falls back to the working directory.
std::string MainWindow::save_path() const {
    const eng::Assets* assets = scene().services().assets;
    return (assets ? assets->data_dir() : std::string(".")) + "/my.xml";
}

void MainWindow::start() {
    if (load) {
        load->game_object().set_active(true);
        load->color.a = 1;
        eng::Ref<eng::SpriteRenderer> cover = load;
        cover_fade_ = scene().tweens().fade(*load, 0.0f, 1.0f).on_complete([cover] {
            if (cover) cover->game_object().set_active(false);
        });
    }
    // Continue is offered when the save or the one before it loads: the game scene falls back to the
    // previous save when the last one is damaged.
    std::optional<Table> names;
    // Without assets, or when the table does not load, known stays null and the saves are read
    // without it. names has to outlive known, which points into it.
    if (const eng::Assets* assets = scene().services().assets)
        names = load_table(*assets, "English", nullptr);
    const Table* known = names ? &*names : nullptr;
    // The backup is read only when the main save fails to load, so a damaged my.xml beside a good
    // my.xml.bak still offers Continue.
    bool saved =
        read_save_file(save_path(), known, nullptr) || read_save_file(save_path() + ".bak", known, nullptr);
    if (start_game) start_game->set_active(!saved);
    if (start_new_game) start_new_game->set_active(saved);
    if (continue_game) continue_game->set_active(saved);
}

// leaving_ is set before the fade starts and is not cleared here, so a second press during the
// fade can neither delete the save nor load the scene twice.
void MainWindow::leave_for_game() {
    leaving_ = true;
    eng::Scene* sc = &scene();
    auto go = [sc] {
        if (auto* engine = sc->services().engine) engine->load_scene("Game");
    };
    if (!load) {
        go();
        return;
    }
    // A press during the opening fade: that fade must not hide the cover on its way in.
    cover_fade_.kill();
    // The opening fade switches the cover off when it completes, so it has to be switched on again
    // before it can be seen fading in.
    load->game_object().set_active(true);
    scene().tweens().fade(*load, 1.0f, 1.0f).on_complete(go);
}

void MainWindow::Start_New_Game() {
    if (leaving_) return;
    // The error code keeps remove from throwing, and a file that is not there is no error. Both
    // files have to go, since start accepts the backup alone as a saved game.
    std::error_code ec;
    std::filesystem::remove(save_path(), ec);
    std::filesystem::remove(save_path() + ".bak", ec);
    report("Start_New_Game");
    // Task progress is kept in the prefs, apart from the save file, so a new game clears task_1 to
    // task_99 as well.
    if (auto* prefs = scene().services().prefs)
        for (int n = 1; n <= 99; ++n)
            if (std::string key = "task_" + std::to_string(n); prefs->has(key)) prefs->remove(key);
    leave_for_game();
}

void MainWindow::Continue_Game() {
    if (leaving_) return;
    report("Continue_Game");
    leave_for_game();
}

void MainWindow::report(const std::string& evt) {
    if (publisher) publisher->report(evt, "");
}

void build_main_scene(eng::Scene& scene, const SceneValues& values, Publisher* publisher) {
    eng::GameObject& cam_obj = scene.create("Main Camera");
    cam_obj.transform().set_position({0, 0, -50});
    auto& cam = cam_obj.add<eng::Camera>();
    cam.ortho_size = 5;
    cam.background = {0.09f, 0.1f, 0.09f, 1};
    scene.set_main_camera(&cam);

    eng::GameObject& root = ui::node(scene, "MainWindow", nullptr, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    MainWindow& mw = root.add<MainWindow>();
    mw.publisher = publisher;

    // A few cards fanned out behind the title.
    const char* pictures[] = {"1F9D1", "1F33E", "1F332", "1FA99", "1F43A"};
    // The five cards stand 130 apart and alternate in height: i = 0 gives x -260, y 40; i = 1
    // gives x -130, y 58; i = 4 gives x 260, y 40. Their colours are entries 0, 2, 4, 6 and 8 of
    // card_bg.
    for (int i = 0; i < 5; ++i) {
        float x = -260.0f + 130.0f * i;
        eng::GameObject& card =
            ui::panel(scene, "Title_Card_" + std::to_string(i), &root.transform(), {0.5f, 0.5f},
                      {x, 40.0f + (i % 2) * 18.0f, 0}, {110, 146},
                      eng::Color::rgb255(values.card_bg[static_cast<size_t>(i * 2 % 10)].r,
                                         values.card_bg[static_cast<size_t>(i * 2 % 10)].g,
                                         values.card_bg[static_cast<size_t>(i * 2 % 10)].b));
        eng::GameObject& pic =
            ui::node(scene, "Title_Card_Pic", &card.transform(), {0.5f, 0.5f}, {0, -6, 0}, {70, 70});
        auto& sprite = pic.add<eng::SpriteRenderer>();
        sprite.picture = std::string("emoji:") + pictures[i];
        sprite.size = {70, 70};
    }
    ui::label(scene, "Title", &root.transform(), {0, 236, 0}, "FOGBOUND", 72, ui::Style::text);
    ui::label(scene, "Subtitle", &root.transform(), {0, 176, 0}, "stack, gather, survive the fog", 22,
              ui::Style::dim);

    // The button callbacks keep this plain pointer, so the window must live as long as its
    // buttons.
    MainWindow* m = &mw;
    // Shown only when no save loads, so it starts at once without asking.
    mw.start_game = &ui::button(scene, "Start_New_Game", &root.transform(), {0.5f, 0.5f}, {0, -150, 0},
                                {300, 70}, "Start", [m] { m->Start_New_Game(); });
    // Over a saved camp a new game asks first: the save is deleted for good.
    eng::GameObject& confirm = ui::panel(scene, "Confirm_New_Game", nullptr, {0.5f, 0.5f}, {0, 0, 0},
                                         {2600, 1600}, {0.02f, 0.02f, 0.03f, 0.8f});
    confirm.add<PointerBlock>();
    eng::GameObject& ask = ui::panel(scene, "Confirm_New_Game_Box", &confirm.transform(), {0.5f, 0.5f},
                                     {0, 0, 0}, {560, 260}, {0.13f, 0.12f, 0.11f, 1});
    ui::label(scene, "Confirm_New_Game_Text", &ask.transform(), {0, 50, 0},
              "Start a new game? Your saved camp will be lost.", 24, ui::Style::text, eng::TextAlign::Center,
              {500, 80});
    eng::Ref<eng::GameObject> confirm_ref(&confirm);
    ui::button(scene, "Confirm_New_Game_Yes", &ask.transform(), {0.5f, 0.5f}, {-130, -60, 0}, {230, 60},
               "New game", [m, confirm_ref] {
                   if (confirm_ref) confirm_ref->set_active(false);
                   m->Start_New_Game();
               });
    ui::button(scene, "Confirm_New_Game_No", &ask.transform(), {0.5f, 0.5f}, {130, -60, 0}, {230, 60},
               "Keep my camp", [confirm_ref] {
                   if (confirm_ref) confirm_ref->set_active(false);
               });
    // Hidden until the New game button opens it; both answers hide it again.
    confirm.set_active(false);
    // Takes the lone Start button's place when a save loads, together with Continue. Centres 340
    // apart and widths of 300 leave a gap of 40 between the two.
    mw.start_new_game = &ui::button(scene, "Start_New_Game", &root.transform(), {0.5f, 0.5f}, {-170, -150, 0},
                                    {300, 70}, "New game", [confirm_ref] {
                                        if (confirm_ref) confirm_ref->set_active(true);
                                    });
    mw.continue_game = &ui::button(scene, "Continue_Game", &root.transform(), {0.5f, 0.5f}, {170, -150, 0},
                                   {300, 70}, "Continue", [m] { m->Continue_Game(); });
    build_settings_screen(scene, &root.transform(), {0.5f, 0.5f}, {0, -240, 0});

    eng::GameObject& cover = ui::panel(scene, "Load_Cover", nullptr, {0.5f, 0.5f}, {0, 0, 0}, {2600, 1600},
                                       {0.05f, 0.05f, 0.05f, 1});
    mw.load = cover.get<eng::SpriteRenderer>();

    // Waking comes last because awake returns without a login when publisher is still null.
    for (eng::GameObject* r : scene.roots()) scene.awake_tree(*r);
}

}  // namespace fog
