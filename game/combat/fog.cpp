/*
 * Runs a fog's life: a countdown that advances while the day runs, the choice of an enemy group by
 * day number, the release of that group around the fog, and the fog's own removal. Count_Down
 * drives all of it and hands the group to Spawn_Enemy, which asks Find_Pos for a landing spot per
 * enemy. The free functions place a new fog with its card registered and list the enemies in the
 * scene.
 */
#include "game/combat/fog.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/combat/fog_placement.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

constexpr float kStep = 0.05f;
constexpr float kEnemyArrivalScale = 0.4f;  // released enemies grow from this to full size as they land

}  // namespace

void Fog::awake() {
    // An ID already on the card wins. Init appends to the card's lists, so running it twice would
    // enter the card twice.
    Card* c = game_object().get<Card>();
    if (c && c->objectID.empty() && !card_id.empty()) c->Init(card_id, "0");
}

void Fog::start() {
    // A saved 40 seconds with a load_time of 30 starts at 30, so the bar never begins above full.
    current_time = resume_at >= 0 ? std::min(resume_at, load_time) : load_time;
    scene().start_routine(*this, Count_Down());
}

void Fog::update(float) {
    // The last tick can take current_time below 0, and a load_time of 0 would divide by zero; both
    // give an empty bar.
    if (bar) bar->set_fill_amount(load_time > 0 ? std::max(0.0f, current_time) / load_time : 0.0f);
}

eng::Routine Fog::Count_Down() {
    GameController& gc = *GameController::instance;
    while (current_time > 0) {
        co_await eng::tick(kStep);
        // At time_scale 2 each tick takes off 0.1; while the day is stopped the loop keeps ticking
        // but the count holds.
        if (gc.is_day_start) current_time -= kStep * static_cast<float>(gc.time_scale);
    }
    if (const std::vector<std::string>* g = group_for(day_num)) {
        Spawn_Enemy(*g);
    } else {
        // A fog that releases nothing must not stay on the board for ever.
        eng::log::debug("fog of day {} has no group to release", day_num);
        released_ = true;
        if (Card* own = game_object().get<Card>()) gc.Dis_Card_To_All(*own, true);
        scene().destroy(game_object());
    }
}

int fog_group_of(int day) {
    if (day >= 8 && day <= 11) return 0;
    if (day >= 12 && day <= 15) return 1;
    if (day >= 16 && day <= 19) return 2;
    if (day >= 20 && day <= 23) return 3;
    if (day >= 24 && day <= 31) return 4;
    if (day >= 32 && day < Fog::kEndlessFrom) return 5;
    return -1;
}

const std::vector<std::string>* Fog::group_for(int day) const {
    const std::vector<std::string>* groups[] = {&enemy_1, &enemy_2, &enemy_3, &enemy_4, &enemy_5, &enemy_6};
    if (int g = fog_group_of(day); g >= 0) return groups[g];
    // Days below 8 and days from 36 on both arrive here with -1. The empty check also protects
    // back() below.
    if (day < kEndlessFrom || enemy_5.empty()) return nullptr;
    // Past the boss's days: the fifth group, and one more of its strongest enemy for every four days.
    endless_ = enemy_5;
    // Integer division: days 36 to 39 add nobody, day 40 adds one, day 44 adds two.
    for (int k = 0; k < (day - kEndlessFrom) / 4; ++k) endless_.push_back(enemy_5.back());
    // The pointer refers to the member list, which the next call for such a day rebuilds.
    return &endless_;
}

void Fog::Spawn_Enemy(const std::vector<std::string>& list) {
    if (released_) return;
    released_ = true;
    GameController& gc = *GameController::instance;
    eng::Scene& s = scene();
    gc.Shake_Camera();
    eng::Vec3 at = transform().position();
    for (const std::string& id : list) {
        eng::GameObject& obj = s.instantiate(card, at);
        Card* c = obj.get<Card>();
        if (!c) {
            s.destroy(obj);
            continue;
        }
        eng::Vec3 to = Find_Pos();
        eng::log::debug("fog enemy {} to ({}, {}, {})", id, to.x, to.y, to.z);
        // Position and small scale are set before Init, because Init gives an enemy its Monster,
        // whose start scales the card up to full size.
        c->spawn_pos = to;
        obj.transform().set_local_scale({kEnemyArrivalScale, kEnemyArrivalScale, kEnemyArrivalScale});
        c->Init(id, "0");
    }
    if (Card* own = game_object().get<Card>()) gc.Dis_Card_To_All(*own, true);
    s.destroy(game_object());
}

eng::Vec3 Fog::Find_Pos() {
    GameController& gc = *GameController::instance;
    eng::Random& random = scene().random();
    eng::Vec3 self = transform().position();
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        // Draws from the whole board and keeps the first point within reach, so a spot is both on
        // the board and near the fog.
        eng::Vec3 p{random.real_range(gc.min_x, gc.max_x), random.real_range(gc.min_y, gc.max_y), 0};
        if (eng::distance(p, self) < kReach) return p;
    }
    // A fog far outside a shrunken board: land on the board spot nearest to it.
    return {std::clamp(self.x, gc.min_x, gc.max_x), std::clamp(self.y, gc.min_y, gc.max_y), 0};
}

eng::GameObject& spawn_fog(GameController& gc, eng::Vec3 at, int day_num) {
    eng::GameObject& obj = gc.scene().instantiate(gc.fog, at);
    Fog* fog = obj.get<Fog>();
    Card* cd = obj.get<Card>();
    FOG_ASSERT(fog && cd);  // the fog template carries both
    if (fog) fog->day_num = day_num;
    if (cd) {
        // Card::start moves the card to spawn_pos, so without this the fog would slide away from
        // where it was placed.
        cd->spawn_pos = at;
        gc.Add_Card_To_All(*cd);
    }
    return obj;
}

std::vector<Card*> enemies_on_board(const eng::Scene& scene) {
    std::vector<eng::GameObject*> roots = scene.roots();
    // Sorting by serial gives creation order whatever order the scene returns its roots in.
    std::sort(roots.begin(), roots.end(),
              [](const eng::GameObject* a, const eng::GameObject* b) { return a->serial() < b->serial(); });
    std::vector<Card*> out;
    for (eng::GameObject* root : roots)
        if (Card* c = root->get<Card>(); c && c->flag == 3 && !root->destroy_pending()) out.push_back(c);
    return out;
}

}  // namespace fog
