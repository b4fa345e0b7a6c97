/*
 * Decides what a stack of cards makes and carries it out. Check_List looks up the root's id list
 * among the recipes and starts or hides the root's timer bar; Get_Card uses up cards by the
 * recipe's mode, rolls a result, places it and checks the stack again, so one that still matches
 * goes on producing. Find_Pos leaves its choice of a card to land on in two fields that Ins_Card
 * reads, so the two are called in that order on the same card. Destroy_Card unlinks a card from
 * its stack, the drag and the registry.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/card_template.h"
#include "game/board/indicator.h"
#include "game/board/math_tools.h"
#include "game/board/progress_bar.h"
#include "game/board/recipe_book.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

// Null when the stack has never produced; unlike made_bar_of, this makes no bar.
ProgressBar* bar_of(Card& c) {
    return c.progress_bar ? c.progress_bar->get<ProgressBar>() : nullptr;
}

// The timer bar, made the first time the stack produces.
ProgressBar* made_bar_of(Card& c) {
    eng::GameObject* obj = c.decoration(Card::Decoration::ProgressBar);
    return obj ? obj->get<ProgressBar>() : nullptr;
}

void hide_bar(Card& c) {
    if (c.progress_bar && c.progress_bar->active_self()) c.progress_bar->set_active(false);
}

bool stack_is(const Card& root, const char* a, const char* b) {
    return Card::CompareArr({a, b}, root.cards_id);
}

// The tutorial tip moves on once the villager stands on the bush: it now rests on the first card.
void replace_tip(Card& x, GameController& gc) {
    eng::Scene& scene = x.scene();
    scene.destroy(*x.indicator);
    x.indicator = nullptr;
    eng::GameObject& obj = scene.instantiate(x.indicator_pre, x.transform().position());
    x.indicator = &obj;
    eng::Transform& t = obj.transform();
    // Hides the marker and keeps the pointer. The count checks let a template with fewer children
    // pass.
    if (t.child_count() > 0) t.child(0)->game_object().set_active(false);
    if (t.child_count() > 2)
        if (auto* label = t.child(2)->game_object().get<eng::TextLabel>())
            label->set_text(gc.Get("tips_desc_3"));
    if (auto* ind = obj.get<Indicator>()) {
        Card* first = gc.all_card_list.empty() ? nullptr : gc.all_card_list.front().get();
        ind->start_trans = first ? &first->game_object() : nullptr;
        ind->end_trans = ind->start_trans;
        ind->is_move = true;
    }
}

}  // namespace

bool Card::CompareArr(const std::vector<std::string>& arr1, const std::vector<std::string>& arr2) {
    if (arr1.size() != arr2.size()) return false;
    std::vector<std::string> list(arr1);
    return MathTools::CompareLists(list, arr2);
}

void Card::Check_List() {
    GameController& gc = *GameController::instance;
    if (parent_card()) root_card().Dis_Bar(false);
    // Whichever card is asked, the root answers for the whole stack: its list holds every id, and
    // the bar is its own.
    Card& r = root_card();
    if (r.game_object().destroy_pending()) return;  // leaving the board this frame

    int i = find_recipe(gc, r.cards_id);
    if (i < 0 || static_cast<size_t>(i) >= gc.get_list.size()) {
        hide_bar(r);
        return;
    }

    // This runs at each evaluation of a matching stack, so Task_upgrade may be called again for
    // the same task.
    for (const auto& [first, second, task] : kTaskStacks) {
        if (!stack_is(r, first, second)) continue;
        if (task == 0) {
            if (indicator) replace_tip(*this, gc);
        } else {
            gc.Task_upgrade(task);
        }
    }

    RecipeValue value = parse_recipe_value(gc.get_list[static_cast<size_t>(i)]);
    if (!value.ok) {
        eng::log::warn("recipe {} has a value that is not numbers: {}", gc.need_list[static_cast<size_t>(i)],
                       gc.get_list[static_cast<size_t>(i)]);
        hide_bar(r);
        return;
    }
    // A bar that is shown and running is left alone, so checking a stack again halfway does not
    // restart its time.
    if (ProgressBar* bar = made_bar_of(r); bar && (!r.bar_shown() || !bar->running())) {
        r.progress_bar->set_active(true);
        bar->Progress_Start(r, static_cast<float>(value.seconds));
    }

    // Bars belong to roots, so the covered card is replaced by its root before the comparison.
    if (cover_card) cover_card = &Find_Parent(cover_card->transform()).game_object();
    if (last_cover_card != cover_card) Dis_Bar(false);
}

void Card::Dis_Bar(bool dis) {
    Card* last = last_cover_card ? last_cover_card->get<Card>() : nullptr;
    // With dis false only an object tagged as a card is touched; true skips that test.
    if (!last || !(dis || last_cover_card->tag == "Card")) return;
    if (ProgressBar* bar = bar_of(*last)) bar->isload = true;
    hide_bar(*last);
}

void Card::Get_Card(Card& cd) {
    GameController& gc = *GameController::instance;
    Card& r = cd;
    int i = find_recipe(gc, r.cards_id);
    // Hidden before the lookup, so the bar goes even when the stack no longer matches a recipe.
    hide_bar(r);
    // The stack changed without being evaluated: nothing was produced, so nothing is used up.
    if (i < 0 || static_cast<size_t>(i) >= gc.get_list.size()) return;
    RecipeValue value = parse_recipe_value(gc.get_list[static_cast<size_t>(i)]);
    if (!value.ok) return;

    // A copy, because Destroy_Card edits the lists while this loop runs. It goes from the top card
    // down, so those above a removed card have had their turn before they are detached.
    std::vector<eng::Ref<Card>> stack(r.cards);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        Card* c = it->get();
        if (!c) continue;
        // Mode 0 takes one use from each card, 1 removes all, 2 spares flag 1, 3 removes only flag
        // 1, and 4 spares flag 6. Any other mode uses up nothing.
        switch (value.mode) {
            case 0:
                // A count of 999 is never lowered, so such a card lasts; a count of 1 drops to 0
                // and the card goes.
                if (c->trans_count != 999) {
                    c->trans_count -= 1;
                    if (c->trans_count <= 0) Destroy_Card(c->transform(), true, false);
                }
                break;
            case 1:
                Destroy_Card(c->transform(), true, false);
                break;
            case 2:
                if (c->flag != 1) Destroy_Card(c->transform(), true, true);
                break;
            case 3:
                if (c->flag == 1) Destroy_Card(c->transform(), true, false);
                break;
            case 4:
                if (c->flag != 6) Destroy_Card(c->transform(), true, true);
                break;
            default:
                break;
        }
    }

    // Rolls 1 to 100 and takes the first result whose number reaches the roll, so the numbers are
    // running totals. With 30 and 100, a roll of 30 gives the first and 31 the second. If the last
    // is 60, a roll of 61 makes nothing.
    int roll = scene().random().int_range(1, 101);
    auto result = std::find_if(value.results.begin(), value.results.end(),
                               [roll](const auto& res) { return res.second >= roll; });
    if (result != value.results.end()) {
        const std::string& id = result->first;
        eng::Vec3 from = r.transform().position();
        eng::Vec3 to = r.Find_Pos(id, from, true);
        if (id == ids::kBerry) {
            for (auto& c : r.cards)
                if (c && c->indicator) {
                    scene().destroy(*c->indicator);
                    c->indicator = nullptr;
                }
        }
        for (const auto& [special, task] : kTaskResults)
            if (id == special) gc.Task_upgrade(task);
        r.Ins_Card(id, from, to);
        ++gc.cards_made;
    }
    // Does nothing more if the root itself was used up, since Check_List stops at a card about to
    // be destroyed.
    r.Check_List();
}

void Card::Destroy_Card(eng::Transform& a, bool is_destroy, bool check_die) {
    Card* c = a.game_object().get<Card>();
    // A card leaves the board once; a second removal would count it out of the registry twice.
    if (!c || a.game_object().destroy_pending()) return;
    c->Check_List();
    // Must come before the links are cut: Dis_Card climbs the parents and takes this card and
    // those above it off each list on the way.
    if (Card* below = c->parent_card()) c->Dis_Card(below->transform());
    std::vector<eng::Transform*> children(a.children().begin(), a.children().end());
    // Children 0 and 1 are the card's own parts; from index 2 on they are cards stacked on it,
    // which are detached and stay on the board.
    for (size_t k = 0; k < children.size() && k < 2; ++k) scene().destroy(children[k]->game_object());
    a.detach_children();
    if (a.parent()) a.set_parent(nullptr);
    // Cards above a card that leaves mid-drag are no longer held by anyone: put them down.
    GameController& gc = *GameController::instance;
    for (size_t k = 2; k < children.size(); ++k) {
        Card* above = children[k]->game_object().get<Card>();
        if (!above || !above->isClick) continue;
        for (auto& up : above->cards) {
            if (!up) continue;
            up->game_object().layer = "Card";
            up->isClick = false;
            if (up->shadow) up->shadow->set_active(false);
        }
    }
    if (gc.click_card.get() == c) {
        gc.click_card = nullptr;
        gc.cover_card = nullptr;
        gc.isClick = false;
    }
    // This happens even when is_destroy is false: the card then leaves the registry while its
    // object remains.
    gc.Dis_Card_To_All(*c, check_die);
    if (is_destroy) scene().destroy(a.game_object());
}

eng::GameObject& Card::Ins_Card(const std::string& id, eng::Vec3 start_pos, eng::Vec3 end_pos) {
    GameController& gc = *GameController::instance;
    Card& made = gc.make_card(id, start_pos, end_pos);
    made.play(kMake);
    // These fields belong to the card that makes, not to the new one, which joins the stack
    // Find_Pos chose.
    if (find_child && find_child_pos) made.Set_Child(find_child_pos->transform());
    return made.game_object();
}

eng::Vec3 Card::Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild) {
    GameController& gc = *GameController::instance;
    // Where the view cuts into the board (an upright phone), what a card makes lands where it shows.
    const eng::Vec2 size{kCardWidth, kCardHeight};
    Spot s = find_free_spot(gc, scene().random(), id, transPos, transform().position(), ischild,
                            {5, false, true, centres_showing_whole(gc.board_in_view(), size), size});
    find_child = s.onto != nullptr;
    find_child_pos = s.onto;
    return s.at;
}

std::string Card::Find_idea() {
    GameController& gc = *GameController::instance;
    // An empty list leaves nothing to draw from, and the caller gets an empty id.
    if (gc.formula_list.empty()) return {};
    eng::Random& random = scene().random();
    int n = static_cast<int>(gc.formula_list.size());
    auto unknown = [&](const std::string& id) {
        auto it = gc.formula_prefs.find(id);
        // An idea without an entry counts as unknown, just like one stored as 0.
        return it == gc.formula_prefs.end() || it->second == 0;
    };
    // Draw until an unknown idea comes up; only ideas of the list can be drawn, so only they count.
    if (std::any_of(gc.formula_list.begin(), gc.formula_list.end(), unknown)) {
        while (true) {
            const std::string& id = gc.formula_list[static_cast<size_t>(random.int_range(0, n))];
            if (!unknown(id)) continue;
            // Marked in memory first, then in the stored preferences where there are any, so later
            // draws pass it over while others are unknown.
            gc.formula_prefs[id] = 1;
            if (auto* prefs = scene().services().prefs) {
                prefs->remove(id);
                prefs->set_int(id, 1);
            }
            return id;
        }
    }
    // With every idea known, a repeat is drawn at even odds.
    return gc.formula_list[static_cast<size_t>(random.int_range(0, n))];
}

}  // namespace fog
