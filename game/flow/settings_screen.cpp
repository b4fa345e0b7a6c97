/*
 * Builds a settings window from one table of rows and keeps it in step with the engine's comfort
 * settings. Each row pairs a control name and caption key with a function that reads a setting and
 * one that changes it. A press copies the current settings, steps the copy and hands it back to
 * the engine; the window's update then reads the settings again and rewrites the value labels, so
 * the buttons never write their own labels. The same update refits the box to the safe area's
 * width. The window is built once, inactive, and opening and closing find it by name and switch it
 * on or off.
 */
#include "game/flow/settings_screen.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "game/core/tables.h"
#include "game/ui/ui.h"

namespace fog {

// The window's own text table. Without a table, or for a key it lacks, the key itself is returned,
// so a label shows the key rather than nothing.
struct SettingsTexts {
    std::optional<Table> table;
    std::string get(const std::string& key) const {
        const std::string* t = table ? table->find(key) : nullptr;
        return t ? *t : key;
    }
};

namespace {

// A row's value is either finished text or a key starting with "ui_", which SettingsScreen::update
// looks up before showing it.
struct Row {
    const char* control;
    const char* key;  // text key of the row's caption
    std::function<std::string(const eng::Comfort&)> value;
    std::function<void(eng::Comfort&)> step;
};

std::string on_off(bool b) {
    return b ? "ui_on" : "ui_off";
}
std::string percent(int v) {
    return std::to_string(v) + " %";
}

// Volumes step down by a quarter and wrap from 0 back to 100.
int next_volume(int v) {
    // Integer division rounds up to a quarter before stepping down, so an uneven volume lands on a
    // multiple of 25: 100 gives 124 / 25 = 4, then 75; 60 gives 84 / 25 = 3, then 50; 10 gives 1,
    // then 0.
    return v <= 0 ? 100 : std::max(0, ((v + 24) / 25 - 1) * 25);
}

// Built on the first call and shared by the builder and the update, so the controls made and the
// controls refreshed come from the same list.
const std::array<Row, 7>& rows() {
    static const std::array<Row, 7> r = {{
        {"Settings_Master", "ui_settings_master",
         [](const eng::Comfort& c) { return percent(c.master_volume); },
         [](eng::Comfort& c) { c.master_volume = next_volume(c.master_volume); }},
        {"Settings_Mute", "ui_settings_mute", [](const eng::Comfort& c) { return on_off(c.mute); },
         [](eng::Comfort& c) { c.mute = !c.mute; }},
        {"Settings_Effects", "ui_settings_effects",
         [](const eng::Comfort& c) { return percent(c.effects_volume); },
         [](eng::Comfort& c) { c.effects_volume = next_volume(c.effects_volume); }},
        {"Settings_Fullscreen", "ui_settings_fullscreen",
         [](const eng::Comfort& c) { return on_off(c.fullscreen); },
         [](eng::Comfort& c) { c.fullscreen = !c.fullscreen; }},
        {"Settings_Shake", "ui_settings_shake", [](const eng::Comfort& c) { return on_off(c.camera_shake); },
         [](eng::Comfort& c) { c.camera_shake = !c.camera_shake; }},
        {"Settings_Motion", "ui_settings_motion",
         [](const eng::Comfort& c) { return on_off(c.reduced_motion); },
         [](eng::Comfort& c) { c.reduced_motion = !c.reduced_motion; }},
        {"Settings_Text", "ui_settings_text", [](const eng::Comfort& c) { return percent(c.text_size); },
         [](eng::Comfort& c) { c.text_size = c.text_size >= 150 ? 100 : c.text_size + 25; }},
    }};
    return r;
}

// Loads the table at once, because the builder writes the captions as plain text while it runs.
std::shared_ptr<SettingsTexts> texts_of(eng::Scene& scene) {
    auto t = std::make_shared<SettingsTexts>();
    if (const eng::Assets* assets = scene.services().assets)
        t->table = load_table(*assets, "English", nullptr);
    return t;
}

eng::GameObject* panel_of(eng::Scene& scene) {
    return scene.find(SettingsScreen::kName);
}

constexpr float kBoxWidth = 560, kButtonWidth = 170, kCaptionWidth = 280, kInset = 35;

void set_width(eng::GameObject& obj, float w) {
    if (auto* r = obj.get<eng::ScreenRect>()) r->size.x = w;
    if (auto* sp = obj.get<eng::SpriteRenderer>()) sp->size.x = w;
}

void put_x(eng::GameObject& obj, float x) {
    const eng::Vec3 p = obj.transform().local_position();
    obj.transform().set_local_position({x, p.y, p.z});
}

// The box as wide as it was drawn where the window allows, narrower on a narrow one (an upright phone):
// the captions keep to its left edge, the buttons to its right, and a caption that would reach the
// button shrinks to fit.
void fit_box(eng::GameObject& box, float window_units) {
    const float w = std::min(kBoxWidth, window_units - 20);
    // The box's sprite width doubles as the record of the last fit, so frames with an unchanged
    // window stop here.
    if (box.get<eng::SpriteRenderer>() && box.get<eng::SpriteRenderer>()->size.x == w) return;
    set_width(box, w);
    const float inner = w / 2 - kInset;
    const float button_x = inner - kButtonWidth / 2;
    // The caption ends 10 units before the button's left edge. With 380 units of window, w is 360,
    // inner 145 and button_x 60, so the caption gets 60 - 85 + 145 - 10 = 110 units, from -145 to
    // -35, and the button starts at -25.
    const float caption_w = std::min(kCaptionWidth, button_x - kButtonWidth / 2 + inner - 10);
    for (eng::Transform* c : box.transform().children()) {
        eng::GameObject& o = c->game_object();
        const std::string& n = o.name;
        // Caption names start with "Settings_" too, so the suffix has to be tested before the
        // prefix below. The size check keeps the unsigned subtraction from wrapping.
        if (n.size() > 8 && n.compare(n.size() - 8, 8, "_Caption") == 0) {
            put_x(o, -inner + caption_w / 2);
            set_width(o, caption_w);
            if (auto* t = o.get<eng::TextLabel>()) t->box.x = caption_w;
        } else if (n.rfind("Settings_", 0) == 0 && n != "Settings_Close" && n != "Settings_Title") {
            put_x(o, button_x);
        }
    }
}

}  // namespace

void SettingsScreen::update(float) {
    eng::Engine* engine = scene().services().engine;
    if (!engine) return;
    const auto& r = rows();
    const eng::Comfort& c = engine->comfort();
    for (const Row& row : r)
        if (eng::GameObject* ctl = scene().find(row.control))
            if (auto* label = ctl->get_in_children<eng::TextLabel>()) {
                std::string v = row.value(c);
                // Only keys carry this prefix; a percentage such as "75 %" is shown as it is.
                if (v.rfind("ui_", 0) == 0 && texts_) v = texts_->get(v);
                label->set_text(v);
            }
    const eng::Camera* cam = scene().main_camera();
    if (cam && transform().child_count() > 0) {
        const eng::Vec2 vp = cam->viewport();
        const float k = eng::screen_scale(vp);
        // The safe area is in window pixels; dividing by the scale gives layout units. Child 0 is
        // the box, which must stay the mask's first child.
        if (k > 0) fit_box(transform().child(0)->game_object(), cam->safe_area().w / k);
    }
}

eng::GameObject& build_settings_screen(eng::Scene& scene, eng::Transform* open_parent, eng::Vec2 open_anchor,
                                       eng::Vec3 open_pos) {
    auto texts = texts_of(scene);
    ui::button(scene, "Open_Settings", open_parent, open_anchor, open_pos, {200, 56},
               texts->get("ui_settings"), [&scene] { open_settings(scene); });

    eng::GameObject& mask = ui::panel(scene, SettingsScreen::kName, nullptr, {0.5f, 0.5f}, {0, 0, 0},
                                      {2600, 1600}, {0.02f, 0.02f, 0.03f, 0.8f});
    auto& screen = mask.add<SettingsScreen>();
    screen.texts_ = texts.get();
    // Shares ownership of the texts, so the plain pointer in texts_ stays valid after this
    // function returns.
    screen.keep_ = texts;
    eng::GameObject& box = ui::panel(scene, "Settings_Box", &mask.transform(), {0.5f, 0.5f}, {0, 0, 0},
                                     {kBoxWidth, 600}, {0.13f, 0.12f, 0.11f, 1});
    ui::label(scene, "Settings_Title", &box.transform(), {0, 260, 0}, texts->get("ui_settings"), 34,
              ui::Style::text);
    // Seven rows, 62 apart, run from 190 down to -182. The last button ends at -208 and the close
    // button starts at -227, so an eighth row would overlap it.
    float y = 190;
    for (const Row& row : rows()) {
        ui::label(scene, std::string(row.control) + "_Caption", &box.transform(), {-110, y, 0},
                  texts->get(row.key), 20, ui::Style::text, eng::TextAlign::Left, {kCaptionWidth, 40});
        auto step = row.step;
        eng::GameObject& b = ui::button(scene, row.control, &box.transform(), {0.5f, 0.5f}, {160, y, 0},
                                        {kButtonWidth, 52}, "", [&scene, step] {
                                            // The handler keeps a reference to the scene, which
                                            // must outlive the button; the engine is fetched at
                                            // each press and may be absent.
                                            eng::Engine* engine = scene.services().engine;
                                            if (!engine) return;
                                            eng::Comfort c = engine->comfort();
                                            step(c);
                                            engine->set_comfort(c);
                                        });
        // The button has no caption of its own: its one label shows the value.
        ui::label(scene, std::string(row.control) + "_Value", &b.transform(), {0, 0, 0}, "", 20,
                  ui::Style::button_text, eng::TextAlign::Center, {160, 44});
        y -= 62;
    }
    ui::button(scene, "Settings_Close", &box.transform(), {0.5f, 0.5f}, {0, -255, 0}, {220, 56},
               texts->get("ui_close"), [&scene] { close_settings(scene); });
    mask.set_active(false);
    return mask;
}

void open_settings(eng::Scene& scene) {
    // Depends on the lookup by name also finding the window while it is inactive.
    if (eng::GameObject* p = panel_of(scene)) p->set_active(true);
}

// Returns true only when this call closed an open window; false if it was already closed or was
// never built.
bool close_settings(eng::Scene& scene) {
    eng::GameObject* p = panel_of(scene);
    if (!p || !p->active_self()) return false;
    p->set_active(false);
    return true;
}

}  // namespace fog
