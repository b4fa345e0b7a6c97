/*
 * Runs a shop button from drag to pack. While the controller's isClick is set, update shows the
 * frame and, when something on the "Click" layer covers the button, records the button as the
 * controller's cover_card. Card::Buy_Card finds it there, checks pack_entry, compares the payment
 * with cost_value and calls Buy_Click. Bought and restored packs are both filled in by make_pack.
 */
#include "game/progress/buy_btn.h"

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"
#include "game/progress/card_array.h"
#include "game/progress/local_text.h"

namespace fog {

namespace {

const eng::Color kGrey = eng::Color::rgb255(200, 200, 200);
const eng::Color kYellow{1, 1, 0, 1};

}  // namespace

void Buy_Btn::awake() {
    if (cost_value != 0 && cost_text) cost_text->set_text(std::to_string(cost_value));
}

void Buy_Btn::update(float) {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    eng::Transform& t = transform();
    follow_strip(t, *gc, {base_x, base_y}, y_above, applied_scale);

    if (!gc->isClick) {
        if (frame && frame->active_self()) frame->set_active(false);
        return;
    }
    if (frame && !frame->active_self()) frame->set_active(true);
    // Grey again on each frame, so yellow lasts only as long as the overlap below.
    if (frame_sp) frame_sp->color = kGrey;
    // Tests a single point, the button's own position: touching its edge is not enough.
    if (scene().physics().overlap_point(t.position().xy(), "Click")) {
        if (frame_sp) frame_sp->color = kYellow;
        gc->cover_card = &game_object();
    }
}

void Buy_Btn::on_pointer_down(const eng::PointerEvent&) {
    // Relative to the strip's scale: at 0.8 the press shrinks the button to 0.72, and the release
    // returns it to 0.8, not to 1.
    scene().tweens().scale(game_object(), 0.9f * applied_scale, 0.1f);
    if (GameController* gc = GameController::instance) gc->Describle_array_Update(*this);
}

void Buy_Btn::on_pointer_up(const eng::PointerEvent&) {
    scene().tweens().scale(game_object(), applied_scale, 0.1f);
}

std::optional<PackEntry> Buy_Btn::pack_entry() const {
    GameController* gc = GameController::instance;
    const std::string* value = gc && gc->arrayRule ? gc->arrayRule->find(flag) : nullptr;
    return value ? parse_pack_entry(*value) : std::nullopt;
}

// Buy_Card reads cost_value before this call changes it, so a new table price applies from the
// next purchase: with 3 stored and 4 in the table, this pack costs 3 and the next 4.
eng::GameObject* Buy_Btn::Buy_Click() {
    GameController& gc = *GameController::instance;
    std::optional<PackEntry> entry = pack_entry();
    if (!entry) {
        eng::log::warn("shop button {}: no valid pack entry", flag);
        return nullptr;
    }
    eng::Scene& sc = scene();

    // A short jolt: at ten swings a second a tenth of a second would not swing at all.
    gc.Shake_Camera(0.1f, 0.3f, 30);

    float r = sc.random().real_range(-1.5f, 1.5f);
    eng::Vec3 at = transform().position();
    // Later purchases cost what the table says; the label keeps the price it was made with.
    cost_value = entry->cost;
    eng::GameObject& obj = make_pack(*entry, at, {at.x - r, at.y - 2, at.z}, entry->card_num);
    if (flag == "1") gc.Task_upgrade(5);
    return &obj;
}

eng::GameObject& Buy_Btn::make_pack(const PackEntry& entry, eng::Vec3 at, eng::Vec3 to, int card_num) {
    GameController& gc = *GameController::instance;
    eng::GameObject& obj = scene().instantiate(card_array, at);
    CardArray* pack = obj.get<CardArray>();
    if (!pack) return obj;
    // CardArray::start slides the pack from where it was made to this point.
    pack->spawn_pos = to;
    pack->shop_flag = flag;
    if (pack->array_icon) pack->array_icon->picture = array_icon;
    pack->card_num = card_num;
    if (pack->text) pack->text->set_text(gc.Get("pack_" + flag + "_name"));
    pack->id_list.insert(pack->id_list.end(), entry.ids.begin(), entry.ids.end());
    pack->percent_list.insert(pack->percent_list.end(), entry.bounds.begin(), entry.bounds.end());
    if (pack->num_text) pack->num_text->set_text(std::to_string(pack->card_num));
    return obj;
}

// Passing the same point twice leaves the pack where it was saved, and card_num replaces the
// table's count: a pack of 5 with 2 left comes back with 2.
eng::GameObject* Buy_Btn::Restore_Pack(eng::Vec3 at, int card_num) {
    std::optional<PackEntry> entry = pack_entry();
    if (!entry) return nullptr;
    return &make_pack(*entry, at, at, card_num);
}

}  // namespace fog
