#include "game/progress/card_array.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/board/card_template.h"
#include "game/board/indicator.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"
#include "game/progress/pack_table.h"
#include "game/progress/task_lists.h"

namespace fog {

namespace {

int task_state(const GameController& gc, const std::string& key) {
    auto it = gc.task_prefs.find(key);
    return it == gc.task_prefs.end() ? 0 : it->second;
}

// The tip pointer's third child carries its text.
void set_tip_text(eng::GameObject& tip, const std::string& text) {
    if (tip.transform().child_count() < 3) return;
    if (auto* label = tip.transform().child(2)->game_object().get<eng::TextLabel>()) label->set_text(text);
}

// Positions read back from the screen carry float noise; a pointer moved by exactly the tap distance
// must still count as a tap.
constexpr float kTapSlack = 1e-4f;
// Rejection sampling always ends on a real board; the cap only guards a board narrower than the rule's
// minimum distance.
constexpr float kReleaseDepth = 0.5f;

}  // namespace

namespace {
std::vector<CardArray*>& registry() {
    static std::vector<CardArray*> all;
    return all;
}
}  // namespace

CardArray::CardArray() {
    registry().push_back(this);
}

CardArray::~CardArray() {
    std::erase(registry(), this);
}

const std::vector<CardArray*>& CardArray::live() {
    return registry();
}

void CardArray::awake() {
    rb = game_object().get<eng::Body>();
    GameController* gc = GameController::instance;
    if (!is_new || !gc || task_state(*gc, "task_1") != 0) return;

    eng::Scene& sc = scene();
    eng::GameObject& tip = sc.instantiate(indicator_pre, transform().position());
    indicator = &tip;
    set_tip_text(tip, gc->Get("tips_desc_1"));
    tip.transform().set_parent(&transform());
    store_state(sc.services().prefs, "task_1", 1);
    gc->task_prefs["task_1"] = 1;
    if (num_text) num_text->set_text(std::to_string(id_list.size()));
}

void CardArray::start() {
    if (!is_new && num_text) num_text->set_text(std::to_string(card_num));
    scene().tweens().move(game_object(), spawn_pos, 0.2f);
}

void CardArray::update(float dt) {
    clock_ += dt;
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    eng::Transform& t = transform();
    eng::Vec3 p = t.position();
    eng::Vec3 q{std::clamp(p.x, gc->min_x, gc->max_x), std::clamp(p.y, gc->min_y, gc->max_y), p.z};
    if (q != p) t.set_position(q);
}

void CardArray::on_pointer_down(const eng::PointerEvent& e) {
    pressed_ = true;
    start_pos = e.world;
    scene().tweens().scale(game_object(), 0.9f, 0.1f);
    eng::Vec3 p = transform().position();
    transform().set_position({p.x, p.y, p.z - 1});
}

void CardArray::on_pointer_drag(const eng::PointerEvent& e) {
    GameController* gc = GameController::instance;
    if (!pressed_ || !gc || !gc->is_day_start) return;
    eng::Vec3 p = transform().position();
    mousePos = {e.world.x, e.world.y, p.z};
    transform().set_position({mousePos.x - offset.x, mousePos.y - offset.y, p.z - offset.z});
}

void CardArray::on_pointer_up(const eng::PointerEvent& e) {
    if (!pressed_) return;
    pressed_ = false;
    end_pos = e.world;
    eng::Vec3 p = transform().position();
    transform().set_position({p.x, p.y, p.z + 1});
    scene().tweens().scale(game_object(), 1.0f, 0.1f);
    float moved = std::hypot(end_pos.x - start_pos.x, end_pos.y - start_pos.y);
    if (moved > kTapDistance + kTapSlack) return;
    tap();
}

void CardArray::tap() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    size_t before = gc->all_card_list.size();
    if (is_new)
        Start_Click_New();
    else
        Start_Click();
    // Only a card this tap released starts the day: a tap on a spent pack must not restart a paused one.
    if (gc->all_card_list.size() == 1 && before == 0) gc->Click_Day_Load(true);
}

void CardArray::on_overlap_stay(eng::Area&, eng::Area& other) {
    const std::string& tag = other.game_object().tag;
    if (!rb || (tag != "Card" && tag != "CardArray")) return;
    // A card on its way out of this pack passes over it: pushed by it, the pack would slide from under the
    // finger tapping it open.
    for (const Leaving& l : leaving_)
        if (l.card.get() == &other.game_object() && clock_ - l.at < kLeaving) return;
    const eng::Vec3 p = transform().position();
    eng::Vec3 v = p - other.game_object().transform().position();
    float len = v.length();
    if (len < 0.00001f) {
        rb->set_velocity({});
        return;
    }
    eng::Vec2 dir{v.x / len, v.y / len};
    if (const GameController* gc = GameController::instance) dir = along_the_edge(*gc, p, dir);
    rb->set_velocity({kPushSpeed * dir.x, kPushSpeed * dir.y});
}

// Against the board's edge the clamp holds the pack where the push would take it out, so a card lying
// over it from inside would cover it for good: the pack slides along the edge instead, the way the push
// leans (or, that way blocked too, the other), and keeps that way until the overlap ends, so it passes
// under the card rather than turning back at its middle.
eng::Vec2 CardArray::along_the_edge(const GameController& gc, eng::Vec3 p, eng::Vec2 dir) {
    constexpr float kAt = 1e-3f;
    auto blocked = [&](eng::Vec2 d) {
        return std::pair{(d.x < 0 && p.x <= gc.min_x + kAt) || (d.x > 0 && p.x >= gc.max_x - kAt),
                         (d.y < 0 && p.y <= gc.min_y + kAt) || (d.y > 0 && p.y >= gc.max_y - kAt)};
    };
    if (slide_.x != 0 || slide_.y != 0) {
        const auto [bx, by] = blocked(slide_);
        if (bx || by) slide_ = {-slide_.x, -slide_.y};  // slid into a corner: back the other way
        return slide_;
    }
    const auto [block_x, block_y] = blocked(dir);
    if (!block_x && !block_y) return dir;
    eng::Vec2 along = block_y && !block_x ? eng::Vec2{dir.x < 0 ? -1.0f : 1.0f, 0}
                      : block_x && !block_y
                          ? eng::Vec2{0, dir.y < 0 ? -1.0f : 1.0f}
                          : eng::Vec2{p.x > (gc.min_x + gc.max_x) / 2 ? -1.0f : 1.0f, 0};  // a corner: inward
    const auto [ax, ay] = blocked(along);
    if (ax || ay) along = {-along.x, -along.y};
    slide_ = along;
    return slide_;
}

void CardArray::on_overlap_exit(eng::Area&, eng::Area&) {
    slide_ = {};
    if (rb) rb->set_velocity({});
}

void CardArray::release_card(const std::string& id) {
    GameController& gc = *GameController::instance;
    eng::Vec3 here = transform().position();
    eng::Vec3 spot = Find_Pos(id, here, true);
    bool join = find_child;
    eng::Ref<eng::GameObject> onto = find_child_pos;
    // Made just behind the pack, so that the next tap reaches the pack and not the card leaving it.
    Card& c = gc.make_card(id, here + eng::Vec3{0, 0, kReleaseDepth}, spot);
    if (join && onto) c.Set_Child(onto->transform());
    std::erase_if(leaving_, [this](const Leaving& l) { return !l.card || clock_ - l.at >= kLeaving; });
    leaving_.push_back({&c.game_object(), clock_});
}

void CardArray::vanish() {
    GameController& gc = *GameController::instance;
    eng::Scene& sc = scene();
    sc.instantiate(gc.card_dis_effect, transform().position());
    sc.destroy(game_object(), kVanishDelay);
}

void CardArray::Start_Click_New() {
    if (id_list.empty()) return;
    GameController& gc = *GameController::instance;
    if (auto* audio = game_object().get<eng::AudioSource>()) audio->play("make");
    gc.Shake_Camera();
    release_card(id_list.front());
    id_list.erase(id_list.begin());
    if (num_text) num_text->set_text(std::to_string(id_list.size()));
    if (!id_list.empty()) return;

    eng::Scene& sc = scene();
    if (gc.all_card_list.size() > 1 && task_state(gc, "task_2") <= 1) {
        Card* first = gc.all_card_list[0].get();
        Card* second = gc.all_card_list[1].get();
        eng::GameObject& tip = sc.instantiate(indicator_pre, transform().position());
        set_tip_text(tip, gc.Get("tips_desc_2"));
        if (first) {
            if (first->indicator) sc.destroy(*first->indicator);
            first->indicator = &tip;
        }
        if (auto* ind = tip.get<Indicator>()) {
            if (first) ind->start_trans = &first->game_object();
            if (second) ind->end_trans = &second->game_object();
            ind->is_move = true;
        }
    }
    gc.Task_upgrade(1);
    vanish();
}

void CardArray::Start_Click() {
    if (card_num < 1) return;
    if (auto* audio = game_object().get<eng::AudioSource>()) audio->play("make");
    --card_num;
    GameController::instance->Shake_Camera();
    int roll = scene().random().int_range(1, 101);
    std::string id = draw_pack_id(id_list, percent_list, roll);
    if (num_text) num_text->set_text(std::to_string(card_num));
    if (id.empty())
        eng::log::warn("pack draw {} found no bound; the tap releases nothing", roll);
    else
        release_card(id);
    if (card_num == 0) vanish();
}

eng::Vec3 CardArray::Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild) {
    GameController& gc = *GameController::instance;
    // The player is looking at the pack they tap: its cards land where they show whole, not past the sides
    // of an upright window, and as far inside again as the camera may still be shaking from the last tap;
    // and clear of each other anywhere in that view, however far from the draw.
    constexpr float kShake = 0.15f;
    const std::optional<BoardArea> seen =
        centres_showing_whole(gc.board_in_view(), {kCardWidth, kCardHeight}, kShake);
    Spot s = find_free_spot(gc, scene().random(), id, transPos, transform().position(), ischild,
                            {4, false, false, seen, eng::Vec2{kCardWidth, kCardHeight}, 8});
    find_child = s.onto != nullptr;
    find_child_pos = s.onto;
    return s.at;
}

}  // namespace fog
