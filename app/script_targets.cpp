/*
 * Turns the names in script steps into live objects or world positions. Controls are found by
 * walking the scene tree, cards through the game controller's list, and the sell area, shop
 * buttons and packs through the progress lookups. Nothing is kept between calls, so each answer
 * reflects the scene at that moment, and a missing target comes back as null, false or nullopt.
 */
#include "app/script_targets.h"

#include <functional>
#include <vector>

#include "engine/camera.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace app {

namespace {

// Depth first, parent before children. An inactive object ends the search of its whole branch, so
// an active child under a hidden panel is not found.
eng::GameObject* find_in(eng::GameObject& obj, const std::function<bool(eng::GameObject&)>& pred) {
    if (!obj.active_self()) return nullptr;
    if (pred(obj)) return &obj;
    for (eng::Transform* ch : obj.transform().children())
        if (auto* hit = find_in(ch->game_object(), pred)) return hit;
    return nullptr;
}

eng::GameObject* find_active(eng::Scene& scene, const std::function<bool(eng::GameObject&)>& pred) {
    for (eng::GameObject* root : scene.roots())
        if (auto* hit = find_in(*root, pred)) return hit;
    return nullptr;
}

bool takes_pointer(const eng::GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* b = dynamic_cast<const eng::Behaviour*>(c.get()); b && b->wants_pointer()) return true;
    return false;
}

}  // namespace

// A name match alone is not enough: an object of that name without a pointer-taking behaviour is
// passed over, and the search goes on into its children.
eng::GameObject* find_control(eng::Scene& scene, const std::string& name) {
    return find_active(scene, [&](eng::GameObject& o) { return o.name == name && takes_pointer(o); });
}

// With two cards of the same id, passing the first as `except` yields the second, so a card is
// never paired with itself.
fog::Card* find_card(const std::string& id, const fog::Card* except) {
    auto* gc = fog::GameController::instance;
    if (!gc) return nullptr;
    for (auto& ref : gc->all_card_list)
        if (fog::Card* c = ref.get(); c && c != except && c->objectID == id) return c;
    return nullptr;
}

bool spawn_card(const std::string& id, eng::Vec3 at) {
    auto* gc = fog::GameController::instance;
    if (!gc || !gc->textStr || !gc->textStr->contains(id)) return false;
    gc->make_card(id, at, at);
    return true;
}

std::optional<eng::Vec3> sell_area_position(eng::Scene& scene) {
    eng::GameObject* obj = fog::sell_area(scene);
    if (!obj) return std::nullopt;
    return obj->transform().position();
}

std::optional<eng::Vec3> shop_position(eng::Scene& scene, const std::string& flag) {
    for (fog::Buy_Btn* b : fog::shop_buttons(scene))
        if (b->flag == flag) return b->transform().position();
    return std::nullopt;
}

std::optional<eng::Vec3> first_pack_position(eng::Scene& scene) {
    auto packs = fog::board_packs(scene);
    if (packs.empty()) return std::nullopt;
    eng::GameObject& pack = packs.front()->game_object();
    const eng::Vec3 centre = pack.transform().position();
    eng::Camera* cam = scene.main_camera();
    if (!cam) return centre;
    // A card resting over the pack, or a screen control above it, takes a press on the pack's middle; a
    // player taps the part of the pack that still shows.
    constexpr float kX = 0.45f, kY = 0.6f;  // inside the pack's face, off its edge
    // Offsets are tried in this order, middle first. With the pack at (2, 1) and its middle
    // covered, a free second spot gives (2, 0.4).
    constexpr eng::Vec2 kSpots[] = {{0, 0},     {0, -kY},  {0, kY},   {-kX, 0}, {kX, 0},
                                    {-kX, -kY}, {kX, -kY}, {-kX, kY}, {kX, kY}};
    std::vector<eng::Vec2> screen;
    for (eng::Vec2 d : kSpots)
        screen.push_back(cam->world_to_screen({centre.x + d.x, centre.y + d.y, centre.z}));
    // Asked together: each spot asked alone walks the whole scene again.
    const std::vector<eng::GameObject*> hit = scene.pointer_targets(screen);
    for (size_t i = 0; i < hit.size(); ++i)
        if (hit[i] == &pack) return eng::Vec3{centre.x + kSpots[i].x, centre.y + kSpots[i].y, centre.z};
    // No spot reaches the pack, yet the middle is still returned: nullopt means only that there is
    // no pack.
    return centre;
}

}  // namespace app
