#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>

#include "engine/scene.h"
#include "engine/tween.h"
#include "game/board/progress_bar.h"
#include "game/core/board_limits.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

const eng::Vec3 kSlot{0, -0.3f, -0.01f};
const eng::Color kGrey = eng::Color::rgb255(200, 200, 200);
const eng::Color kYellow{1, 1, 0, 1};

// Position of c in list, or -1. A destroyed card matches nothing.
int index_of(const std::vector<eng::Ref<Card>>& list, const Card* c) {
    if (!c) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) return static_cast<int>(i);
    return -1;
}

void show(const eng::Ref<eng::GameObject>& obj, bool on) {
    if (obj && obj->active_self() != on) obj->set_active(on);
}

Card* card_of(eng::GameObject* obj) {
    return obj ? obj->get<Card>() : nullptr;
}

// The overlap callbacks run for every touching pair at every physics step: look among the object's few
// behaviours rather than all its components, and compare types rather than cast (a failed cast compares
// type names). Card is final, so the two say the same.
Card* card_on(const eng::GameObject& obj) {
    for (eng::Behaviour* b : obj.behaviours())
        if (typeid(*b) == typeid(Card)) return static_cast<Card*>(b);
    return nullptr;
}

// True when a is among b's cards or b among a's, as two index_of calls would say. Both lists are walked
// side by side: cards of one stack overlap only their near neighbours, so this stops after a few entries
// where a full scan of a tall stack's list would cost its height for every overlap at every step.
bool one_stack(const Card& a, const Card& b) {
    const size_t n = std::max(a.cards.size(), b.cards.size());
    for (size_t i = 0; i < n; ++i) {
        if (i < b.cards.size() && b.cards[i].get() == &a) return true;
        if (i < a.cards.size() && a.cards[i].get() == &b) return true;
    }
    return false;
}

// Two cards on one spot (held in a board corner by the clamp, say) have no way apart of their own: the
// one in front would cover the other for good. The newer heads for the board's middle, the older away.
eng::Vec3 apart_on_one_spot(const Card& c, const Card& o) {
    eng::Vec3 in{1, 0, 0};
    if (const GameController* gc = GameController::instance) {
        const eng::Vec3 p = c.transform().position();
        const eng::Vec3 d{(gc->min_x + gc->max_x) / 2 - p.x, (gc->min_y + gc->max_y) / 2 - p.y, 0};
        if (const float len = d.length(); len > 0.00001f) in = d / len;
    }
    return c.game_object().serial() > o.game_object().serial() ? in : -in;
}

eng::GameObject& root_object(eng::GameObject& obj) {
    return Card::Find_Parent(obj.transform()).game_object();
}

const Card::DragReach& dragged_reach(const Card& dragged, const GameController& gc) {
    Card::DragReach& reach = dragged.drag_reach;
    const std::uint64_t frame = dragged.scene().frame_count();
    if (reach.frame == frame) return reach;
    constexpr float kMargin = 1.0f;
    reach = {frame, 1e30f, -1e30f, 1e30f, -1e30f};
    reach.chest = dragged.objectID == ids::kCoinChest;
    reach.lifted = dragged.transform().position().y > gc.max_y;
    reach.held_free = dragged.transform().parent() == nullptr;
    for (const auto& c : dragged.cards) {
        if (!c) continue;
        eng::Transform& t = c->transform();
        eng::Vec3 p = t.position();
        eng::Vec3 s = t.lossy_scale();
        eng::Vec2 half{kMargin, kMargin};
        if (const auto* area = c->game_object().get<eng::Area>()) {
            half.x += std::abs(area->size().x * s.x) / 2 + std::abs(area->offset().x * s.x);
            half.y += std::abs(area->size().y * s.y) / 2 + std::abs(area->offset().y * s.y);
        }
        reach.min_x = std::min(reach.min_x, p.x - half.x);
        reach.max_x = std::max(reach.max_x, p.x + half.x);
        reach.min_y = std::min(reach.min_y, p.y - half.y);
        reach.max_y = std::max(reach.max_y, p.y + half.y);
    }
    return reach;
}

}  // namespace

eng::Transform& Card::Find_Parent(eng::Transform& a) {
    eng::Transform* t = &a;
    while (t->parent()) t = t->parent();
    return *t;
}

eng::Transform& Card::Find_Child(eng::Transform& a) {
    eng::Transform* t = &a;
    while (t->child_count() == 3) t = t->child(2);
    return *t;
}

eng::Transform& Card::Add_Card(eng::Transform& a) {
    eng::Transform* t = &a;
    while (true) {
        if (Card* target = card_of(&t->game_object()); target && index_of(target->cards, this) < 0) {
            for (const auto& c : cards) {
                if (!c || index_of(target->cards, c.get()) >= 0) continue;
                target->cards.push_back(c);
                target->cards_id.push_back(c->objectID);
            }
            target->note_list_change();
            target->wake();  // a taller stack keeps more room below its root
        }
        if (!t->parent()) return *t;
        t = t->parent();
    }
}

eng::Transform& Card::Dis_Card(eng::Transform& a) {
    eng::Transform* t = &a;
    while (true) {
        if (Card* target = card_of(&t->game_object()); target && index_of(target->cards, this) >= 0) {
            for (const auto& c : cards) {
                int at = index_of(target->cards, c.get());
                if (at < 0) continue;
                target->cards.erase(target->cards.begin() + at);
                if (at < static_cast<int>(target->cards_id.size()))
                    target->cards_id.erase(target->cards_id.begin() + at);
            }
            target->note_list_change();
            target->wake();
        }
        if (!t->parent()) return *t;
        t = t->parent();
    }
}

void Card::Set_Child(eng::Transform& parent) {
    eng::Transform& top = Find_Child(parent);
    if (&top == &transform() || top.is_child_of(transform())) return;  // a stack never carries itself
    transform().set_parent(&top);
    if (rb)
        rb->set_velocity(
            {});  // a stacked card follows its root; a drift of its own would pull it off its slot
    Add_Card(top);
}

void Card::Stack_Card() {
    if (!cover_card) return;
    eng::Transform& top = Find_Child(cover_card->transform());
    if (&top == &transform() || top.is_child_of(transform())) return;
    cover_card->layer = "Card";
    top.game_object().layer = "Card";
    transform().set_parent(&top);
    if (rb) rb->set_velocity({});
    scene().tweens().local_move(game_object(), kSlot, 0.2f);
    Add_Card(top);
}

bool Card::movable() const {
    // The handcart carries what it rides on for as long as it rides there, and no longer.
    if (flag == 3) return false;
    return can_drag || std::find(cards_id.begin(), cards_id.end(), ids::kCart) != cards_id.end();
}

// Pushed apart from the cards it overlaps; a push that gets nowhere on a full board rests. Not while the
// card is in flight or dragged: its own moves are no sign of a push getting anywhere.
void Card::settle(bool on) {
    if (auto* area = game_object().get<eng::Area>()) area->set_settles(on);
}

void Card::Check_same() {
    Card& root = root_card();
    bool same = std::all_of(root.cards_id.begin(), root.cards_id.end(),
                            [this](const std::string& id) { return id == objectID; });
    for (auto& c : root.cards)
        if (c) c->is_same = same;
}

void Card::update(float dt) {
    // Woken, so it may have moved: the screen layout looks at it again until it is found at rest.
    if (!layout_watch && listed && GameController::instance)
        GameController::instance->watch_for_layout(*this);
    if (!is_start) {
        rest(false);  // the arrival's end wakes it
        return;
    }
    GameController* gc = GameController::instance;
    if (!gc) return;
    eng::Transform& t = transform();

    // A dragged card that left the board (consumed, killed) never gets its release: end its drag here.
    if (gc->isClick && !gc->click_card) gc->isClick = false;

    // Highlight while another stack is dragged.
    Card* dragged = gc->isClick && !isClick ? gc->click_card.get() : nullptr;
    const Card::DragReach* reach = dragged ? &dragged_reach(*dragged, *gc) : nullptr;
    bool candidate = reach && !reach->chest &&
                     ((flag == 3 && dragged->flag == 1) || (flag != 3 && !fight_target) ||
                      (flag == 2 && fight_target && dragged->flag == 1)) &&
                     game_object().tag != "Fog";
    if (candidate != frame_shown) {  // only this update switches the frame, so its last word is the state
        show_decoration(Decoration::Frame, candidate);
        frame_shown = candidate;
    }
    if (candidate) {
        if (frame_sp) frame_sp->color = kGrey;
        bool lifted = reach->lifted && game_object().layer == "Card";
        eng::Vec2 at = t.position().xy();
        if (!lifted && reach->held_free && reach->contains(at) &&
            scene().physics().overlap_point(at, "Click")) {
            gc->cover_card = &root_object(game_object());
            if (frame_sp) frame_sp->color = kYellow;
        }
    }

    // Draw order (lower cards in front) and the slide back into the slot on the card below.
    bool settled = true;
    float settled_up_to_dt = std::numeric_limits<float>::infinity();
    if (!t.parent()) {
        eng::Vec3 p = t.position();
        float z = isClick ? -10.0f : 0.1f * p.y;
        if (p.z != z) {
            t.set_position({p.x, p.y, z});
            settled = false;
        }
    } else if (!isClick) {
        eng::Vec3 lp = t.local_position();
        if (lp != kSlot) {
            const eng::Vec3 next = eng::lerp(lp, kSlot, std::clamp(dt * 20.0f, 0.0f, 1.0f));
            if (next != lp) {
                t.set_local_position(next);
                settled = false;
            } else {
                // The last step rounds away to nothing at this dt, and at any shorter one; a longer frame
                // may still move it.
                settled_up_to_dt = dt;
            }
        }
    }

    // Bounds: the cards above must stay on the board; a dragged stack may rise over the strip above it.
    eng::Vec3 p = t.position();
    float n = static_cast<float>(cards.size());
    float top = gc->max_y + (isClick ? gc->strip_reach : 0.0f);
    float bottom = gc->min_y + 0.3f * (n - 1);
    eng::Vec3 q{std::clamp(p.x, gc->min_x, gc->max_x), std::min(p.y, top), p.z};
    // Only the root keeps room below itself: the cards above follow their slots. A pile taller than the
    // board keeps its root on the board and lets the rest hang below; pushing those up would heap them
    // onto the root's own strip.
    float floor = std::min(bottom, gc->max_y);
    if (!t.parent() && q.y < floor) q.y = floor;
    if (q != p) {
        t.set_position(q);
        settled = false;
    }
    // A card at rest has nothing to do until it moves, its stack changes, a drag starts or the board's
    // bounds change (the controller wakes every card for the last two).
    if (settled && !gc->isClick && !isClick) rest(true, settled_up_to_dt);
}

void Card::on_pointer_down(const eng::PointerEvent& e) {
    GameController& gc = *GameController::instance;
    scene().tweens().scale(game_object(), 1.1f, 0.1f);
    play(kPick);
    press_pos = transform().position();
    if (flag == 3 || fight_target || game_object().tag == "Fog" || !movable()) {
        gc.Describle_text_Update(*this);
        return;
    }

    if (Card* below = parent_card()) {
        Card& root = root_card();
        if (root.bar_shown())
            if (auto* bar = root.progress_bar->get<ProgressBar>()) bar->Progress_Stop();
        Dis_Card(below->transform());
        transform().set_parent(nullptr);
    }
    gc.click_card = this;
    for (auto& c : cards) {
        if (!c) continue;
        c->game_object().layer = "Click";
        c->isClick = true;
        c->settle(false);
        c->show_decoration(Decoration::Shadow, true);
    }
    eng::Vec3 pos = transform().position();
    drag_list = {pos, pos};
    drag_speed = drag_list[1] - drag_list[0];
    float k = std::clamp(scene().update_dt() * 5.0f, 0.0f, 1.0f);
    eng::Vec3 trail{-drag_speed.x, -0.3f - drag_speed.y, -0.01f};
    for (size_t i = 1; i < cards.size(); ++i)
        if (cards[i]) {
            eng::Transform& ct = cards[i]->transform();
            ct.set_local_position(eng::lerp(ct.local_position(), trail, k));
        }
    mousePos = {e.world.x, e.world.y, pos.z};
    offset = mousePos - pos;
    is_dragging = true;
    gc.isClick = true;
    scene().wake_resting();  // every card may highlight as a drop target
    gc.Describle_text_Update(*this);
}

void Card::on_pointer_drag(const eng::PointerEvent& e) {
    if (!is_dragging) return;
    if (flag == 3 || fight_target || game_object().tag == "Fog" || !movable()) return;
    GameController& gc = *GameController::instance;
    eng::Transform& t = transform();
    mousePos = {e.world.x, e.world.y, t.position().z};
    t.set_position(mousePos - offset);

    drag_list[0] = drag_list[1];
    drag_list[1] = t.position();
    drag_speed = drag_list[1] - drag_list[0];
    float k = std::clamp(scene().update_dt() * 5.0f, 0.0f, 1.0f);
    eng::Vec3 trail{-1.1f * drag_speed.x, -0.3f - 1.1f * drag_speed.y, -0.01f};
    for (size_t i = 1; i < cards.size(); ++i)
        if (cards[i]) {
            eng::Transform& ct = cards[i]->transform();
            ct.set_local_position(eng::lerp(ct.local_position(), trail, k));
        }

    // The sell area and the shop buttons are the targets themselves: the controller may still hold the
    // stack highlighted a moment ago, which must not catch a drop over them.
    eng::Vec2 at = t.position().xy();
    eng::Physics& physics = scene().physics();
    if (physics.overlap_point(at, "Card")) {
        cover_card = gc.cover_card;
    } else if (eng::Area* area = physics.overlap_point(at, "Sell")) {
        gc.cover_card = &area->game_object();
        cover_card = gc.cover_card;
    } else if (eng::Area* button = physics.overlap_point(at, "Buy")) {
        gc.cover_card = &button->game_object();
        cover_card = gc.cover_card;
    } else {
        cover_card = nullptr;
        gc.cover_card = nullptr;
    }
}

void Card::on_pointer_up(const eng::PointerEvent&) {
    GameController& gc = *GameController::instance;
    scene().tweens().scale(game_object(), 1.0f, 0.1f);
    play(kDrop);
    bool was_dragging = is_dragging;
    is_dragging = false;
    if (!was_dragging) return;  // the press only showed the card
    // A drop ends the card's tooltip; a tap leaves it up for its few seconds.
    const eng::Vec3 moved = transform().position() - press_pos;
    if (moved.x * moved.x + moved.y * moved.y > 0.15f * 0.15f) gc.Describle_Hide();

    eng::Physics& physics = scene().physics();
    eng::Vec2 at = transform().position().xy();
    bool blocked = flag == 2 || flag == 3 || fight_target || game_object().tag == "Fog";
    if (!blocked) {
        gc.click_card = nullptr;
        if (Card* last = card_of(last_cover_card.get())) {
            if (last_cover_card != cover_card) Dis_Bar(false);
            last->Check_List();
            last_cover_card = nullptr;
        }
        if (cover_card) {
            if (cover_card->layer == "Card") {
                if (bar_shown()) {
                    if (auto* bar = progress_bar->get<ProgressBar>()) bar->isload = true;
                    progress_bar->set_active(false);
                }
                if (!Check_Fight()) {
                    Card* target = card_of(cover_card.get());
                    if (target && physics.overlap_point(at, "Card") && target->flag != 3 &&
                        target->flag != 2) {
                        Card* below_root = card_of(&root_object(*cover_card));
                        size_t height = cards.size() + (below_root ? below_root->cards.size() : 0);
                        if (flag == 0 && target->objectID == ids::kCoinChest && is_same)
                            Deposit_Coins(*target);
                        else if (height <= kMaxStackHeight)
                            Stack_Card();
                        else
                            Dis_Bar(false);  // too tall: the stack stays where it was dropped
                    } else {
                        Dis_Bar(false);
                    }
                }
                if (cover_card) last_cover_card = &root_object(*cover_card);
            } else if (physics.overlap_point(at, "Sell")) {
                Sell_Card();
            } else if (physics.overlap_point(at, "Buy") && (flag == 0 || objectID == ids::kCoinChest) &&
                       is_same) {
                Buy_Card(flag);
            }
        }
        Check_same();
        Check_List();
        cover_card = nullptr;
        gc.cover_card = nullptr;
    } else {
        // A card drawn into a fight mid-drag stays where it is, but never stays lifted off the board.
        gc.click_card = nullptr;
        cover_card = nullptr;
        gc.cover_card = nullptr;
    }
    for (auto& c : cards) {
        if (!c) continue;
        c->game_object().layer = "Card";
        c->isClick = false;
        c->settle(c->is_start);
        show(c->shadow, false);
    }
    gc.isClick = false;
}

void Card::on_overlap_stay(eng::Area&, eng::Area& other) {
    if (game_object().tag == "Fog") return;
    Card* o = card_on(other.game_object());
    if (!o || one_stack(*this, *o)) return;
    eng::Vec3 v = transform().position() - o->transform().position();
    float len = v.length();
    // A card still arriving starts on its maker's spot and is on its way off it.
    if (std::hypot(v.x, v.y) > 0.00001f)
        v = v / len;
    else
        v = is_start && o->is_start ? apart_on_one_spot(*this, *o) : eng::Vec3{};
    float n = static_cast<float>(std::max<size_t>(cards.size(), 1));
    Card* root = this;
    if (transform().parent()) {
        Card* below = card_on(Find_Parent(transform()).game_object());  // as root_card(), without the casts
        if (below) root = below;
    }
    if (root->rb) root->rb->push({2 * v.x / n, 2 * v.y / n});
}

void Card::on_overlap_exit(eng::Area&, eng::Area&) {
    if (rb) rb->set_velocity({});
}

}  // namespace fog
