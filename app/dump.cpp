/*
 * Builds a JSON snapshot of the running game from the engine, the current scene and objects
 * reached through static instance pointers. make_dump fills a general part that works even with no
 * scene, stops there unless the Game scene and its controller exist, then adds the board and lets
 * add_economy_dump put its keys into the same object. write_dump saves the result to a file. Keys
 * keep the order in which they are first assigned, as ordered_json does.
 */
#include "app/dump.h"

#include <fstream>
#include <unordered_map>

#include "app/dump_economy.h"
#include "app/sound_tally.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "game/board/indicator.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/camera_controller.h"
#include "game/flow/coach.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/screen_layout.h"

namespace app {

using nlohmann::ordered_json;

namespace {

// Being active is not enough for a notice to count as open. One with its own Animator follows that
// Animator's "Down" flag; otherwise the first child decides, through its "Show" flag or, if it has
// no Animator, by merely existing. A notice with neither Animator nor child is closed.
bool notice_open(const eng::GameObject& notice) {
    if (!notice.active_in_hierarchy()) return false;
    // The describe panel slides on its own "Down" flag and stays active while hidden.
    if (auto* own = notice.get<eng::Animator>()) return own->get_bool("Down");
    if (notice.transform().child_count() == 0) return false;
    auto* anim = notice.transform().child(0)->game_object().get<eng::Animator>();
    return anim ? anim->get_bool("Show") : true;
}

ordered_json rect_json(const eng::ScreenBox& b) {
    return ordered_json::array({b.x, b.y, b.w, b.h});
}

// index gives each registered card's slot in the controller's all_card_list. cam may be null, and
// then the "rect" key is left out rather than set to null.
ordered_json card_json(const fog::Card& c, const std::unordered_map<const fog::Card*, size_t>& index,
                       const eng::Camera* cam) {
    ordered_json j;
    eng::Vec3 p = c.transform().position();
    // The card's creation number in its scene: it never changes while the card lives and is never reused.
    j["serial"] = c.game_object().serial();
    j["id"] = c.objectID;
    j["x"] = p.x;
    j["y"] = p.y;
    j["z"] = p.z;
    fog::Card* parent = c.parent_card();
    j["root"] = parent == nullptr;
    // A parent that is not in the index gives root false with parent null, which keeps such a card
    // distinct from a true root, where root is true.
    auto it = parent ? index.find(parent) : index.end();
    j["parent"] = it == index.end() ? ordered_json(nullptr) : ordered_json(it->second);
    j["cards_id"] = c.cards_id;
    j["health"] = static_cast<int>(c.health);
    j["food_value"] = static_cast<int>(c.food_value);
    j["trans_count"] = static_cast<int>(c.trans_count);
    j["price"] = static_cast<int>(c.price);
    j["is_same"] = c.is_same;
    const fog::ProgressBar* bar = c.progress_bar ? c.progress_bar->get<fog::ProgressBar>() : nullptr;
    // A bar that exists but is switched off reads as null, just like no bar.
    if (bar && c.progress_bar->active_self()) {
        j["bar"] = {{"current_time", bar->current_time},
                    {"load_time", bar->load_time},
                    {"isload", bar->isload},
                    {"running", bar->running()}};
    } else {
        j["bar"] = nullptr;
    }
    j["fighting"] = static_cast<bool>(c.fight_target);
    if (cam) {
        const auto* area = c.game_object().get<eng::Area>();
        const eng::Vec3 k = c.transform().lossy_scale();
        // The Area's size is multiplied by the card's overall scale before projection: 2 by 3 at
        // scale 0.5 gives 1 by 1.5. A card without an Area counts as 1 by 1, with no scaling.
        const eng::Vec2 size = area ? eng::Vec2{area->size().x * k.x, area->size().y * k.y} : eng::Vec2{1, 1};
        j["rect"] = rect_json(fog::world_box_on_screen(*cam, p, size));
    }
    return j;
}

}  // namespace

ordered_json make_dump(eng::Engine& engine) {
    ordered_json d;
    eng::Scene* scene = engine.scene();
    d["scene"] = scene ? scene->name() : "";
    const eng::Comfort& c = engine.comfort();
    d["comfort"] = {{"master_volume", c.master_volume},
                    {"mute", c.mute},
                    {"effects_volume", c.effects_volume},
                    {"fullscreen", c.fullscreen},
                    {"camera_shake", c.camera_shake},
                    {"reduced_motion", c.reduced_motion},
                    {"text_size", c.text_size}};
    // What the audio and renderer report as in force, to compare with the wanted settings under
    // "comfort". The whole key is missing without a renderer; the gain reads 1 without an audio
    // service.
    if (eng::Renderer* r = engine.renderer())
        d["applied"] = {{"sound_gain", engine.services().audio ? engine.services().audio->gain() : 1.0f},
                        {"text_scale", r->text_scale()},
                        {"reduced_motion", r->reduced_motion()}};
    d["frame"] = scene ? scene->frame_count() : 0;
    if (eng::Camera* cam = scene ? scene->main_camera() : nullptr) {
        const eng::Vec2 vp = cam->viewport();
        const eng::ScreenBox safe = cam->safe_area();
        d["screen"] = {{"width", vp.x},
                       {"height", vp.y},
                       {"density", eng::screen_density()},
                       {"safe_area", rect_json(safe)}};
        ordered_json controls = ordered_json::array();
        for (const fog::ScreenControl& c : fog::screen_controls(*scene))
            controls.push_back({{"name", c.name}, {"rect", rect_json(c.rect)}, {"shown", c.shown}});
        d["controls"] = controls;
        if (fog::ScreenLayout* layout = fog::ScreenLayout::instance) {
            ordered_json bands = ordered_json::array();
            for (const eng::ScreenBox& b : layout->bands()) bands.push_back(rect_json(b));
            // These two keys go inside the "screen" object assigned above; assigning that object
            // after them would wipe them out.
            d["screen"]["bands"] = bands;
            d["screen"]["board_view"] = rect_json(layout->board_view());
        }
        d["camera"] = {{"x", cam->transform().position().x},
                       {"y", cam->transform().position().y},
                       {"size", cam->ortho_size}};
        if (const auto* cc = cam->game_object().get<fog::CameraController>())
            d["camera"]["widest"] = cc->widest();
    }
    fog::GameController* gc = fog::GameController::instance;
    // Everything below reads the board through gc, so any other scene returns the short form here,
    // without the cards, sounds or economy keys.
    if (!scene || scene->name() != "Game" || !gc) return d;

    d["day_num"] = gc->day_num;
    d["current_load_value"] = gc->current_load_value;
    d["max_load_value"] = gc->max_load_value;
    d["is_day_start"] = gc->is_day_start;
    d["is_gameover"] = gc->is_gameover;
    d["is_game_start"] = gc->is_game_start;
    d["time_scale"] = gc->time_scale;
    d["coin_count"] = gc->coin_count;
    d["had_card_value"] = gc->had_card_value;
    d["all_card_value"] = gc->all_card_value;
    d["had_food_value"] = gc->had_food_value;
    d["all_food_value"] = gc->all_food_value;
    d["storage_level"] = gc->storage_level;
    d["bounds"] = {{"min_x", gc->min_x}, {"max_x", gc->max_x}, {"min_y", gc->min_y}, {"max_y", gc->max_y}};
    d["texts"] = {{"food", gc->food_text ? gc->food_text->text() : ""},
                  {"storage", gc->storage_text ? gc->storage_text->text() : ""},
                  {"coin", gc->coin_text ? gc->coin_text->text() : ""},
                  {"day", gc->day_text ? gc->day_text->text() : ""}};

    // Filled for the whole list before any card is written, since a parent may stand later in the
    // list than its child. With a child in slot 0 and its parent in slot 2, the child's parent
    // reads 2.
    std::unordered_map<const fog::Card*, size_t> index;
    for (size_t i = 0; i < gc->all_card_list.size(); ++i)
        if (auto* c = gc->all_card_list[i].get()) index[c] = i;
    ordered_json cards = ordered_json::array();
    for (auto& ref : gc->all_card_list)
        if (auto* c = ref.get()) cards.push_back(card_json(*c, index, scene->main_camera()));
    d["cards"] = cards;

    ordered_json notices = ordered_json::object();
    // Notices are keyed by object name, so if two shared a name the later one would win. A ref
    // that is not set is left out, while false means the notice exists but is closed.
    for (const eng::Ref<eng::GameObject>* n :
         {&gc->notice_day_end, &gc->notice_feed_end, &gc->notice_blood_moon, &gc->notice_card_beyond,
          &gc->notice_one_die, &gc->notice_die, &gc->describle_notice, &gc->cavans_mask,
          &gc->text_card_beyond})
        if (*n) notices[(*n)->name] = notice_open(**n);
    d["notices"] = notices;
    // The banner about a damaged save, while it is shown.
    const auto* writer = fog::ExportSceneInfoToXML::instance;
    d["save_notice"] =
        writer && writer->notice && writer->notice->active_in_hierarchy() && writer->notice_text
            ? writer->notice_text->text()
            : "";

    ordered_json tasks = ordered_json::object();
    for (const auto& [k, v] : gc->task_prefs) tasks[k] = v;
    d["tasks"] = tasks;
    ordered_json ideas = ordered_json::object();
    for (const auto& [k, v] : gc->formula_prefs) ideas[k] = v;
    d["ideas"] = ideas;
    d["die_ids"] = gc->die_ids;
    ordered_json poss = ordered_json::array();
    for (const eng::Vec3& p : gc->die_poss) poss.push_back({p.x, p.y, p.z});
    d["die_poss"] = poss;
    if (gc->blood_time_text)
        d["blood_time"] = {{"text", gc->blood_time_text->text()},
                           {"shown", gc->blood_time_text->game_object().active_in_hierarchy()}};
    // An exact match with opaque pure red; any other shade or a partly faded red reads false.
    d["day_text_red"] = gc->day_text && gc->day_text->color == eng::Color{1, 0, 0, 1};
    // The board's tip pointers that show now, by their text.
    ordered_json pointers = ordered_json::array();
    // A pointer counts only if it belongs to this scene, is active in the hierarchy and is not
    // already waiting for destruction.
    for (const fog::Indicator* p : fog::Indicator::live()) {
        const eng::GameObject& o = p->game_object();
        if (&o.scene() == scene && o.active_in_hierarchy() && !o.destroy_pending())
            pointers.push_back(p->text());
    }
    // The pointers gathered above are written only as part of this object, so they appear only
    // when there is a coach. Tip and banner texts are blank while their key is empty, whatever the
    // text object still holds, and a hidden badge counts as 0.
    if (const fog::Coach* coach = fog::Coach::instance)
        d["coach"] = {
            {"tip", coach->tip_key},
            {"tip_text", coach->tip_key.empty() || !coach->tip_text ? "" : coach->tip_text->text()},
            {"banner", coach->banner_task},
            {"banner_text",
             coach->banner_task.empty() || !coach->banner_text ? "" : coach->banner_text->text()},
            {"badge", coach->badge && coach->badge->active_in_hierarchy() ? coach->rewards_waiting : 0},
            {"pointers", pointers}};
    d["last_note"] = gc->last_note;
    ordered_json sounds = ordered_json::object();
    // run_game sets this pointer; without a tally, "sounds" is still written, as an empty object.
    if (const app::SoundTally* tally = app::SoundTally::current)
        for (const auto& [name, n] : tally->plays) sounds[name] = n;
    d["sounds"] = sounds;

    add_economy_dump(*scene, d);
    return d;
}

// Returns false if the file cannot be opened or the stream has failed after the write. Opening
// truncates the file before the dump is built, so the old content is gone even if building it
// throws.
bool write_dump(eng::Engine& engine, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << make_dump(engine).dump(2) << "\n";
    return static_cast<bool>(out);
}

}  // namespace app
