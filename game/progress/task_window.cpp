/*
 * Runs a book with a task page and an idea page, each a scrolling list of rows with a detail
 * panel. Enabling the window resets both ids to the head of their lists and opens the task page.
 * Rows are created while a container holds only its template, and refreshed from the stored states
 * on later showings; the page then selects a row through that row's own click handler. Claiming a
 * reward or finishing an ad changes a state first and shows the page again, so the rows are
 * redrawn from the new value. The controller and its lists must exist before the window is
 * enabled.
 */
#include "game/progress/task_window.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"
#include "game/progress/ad.h"
#include "game/progress/formula_item.h"
#include "game/progress/pack_table.h"
#include "game/progress/task_lists.h"

namespace fog {

TaskWindow* TaskWindow::instance = nullptr;

namespace {

const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const eng::Color kBlack{0, 0, 0, 1};

// A null object is ignored, and one already in the wanted state is left alone, so the pages can
// call this on each refresh without switching anything needlessly.
void show(const eng::Ref<eng::GameObject>& obj, bool on) {
    if (obj && obj->active_self() != on) obj->set_active(on);
}

void show(eng::GameObject* obj, bool on) {
    if (obj && obj->active_self() != on) obj->set_active(on);
}

void set_text(const eng::Ref<eng::TextLabel>& label, const std::string& text) {
    if (label) label->set_text(text);
}

// Rows are siblings of the template copy, so the list's container is found as the template's
// parent. Null when the item is unset or has no parent; callers must check.
eng::Transform* container_of(const eng::Ref<eng::GameObject>& item) {
    return item ? item->transform().parent() : nullptr;
}

FormulaItem* row_at(eng::Transform& container, int i) {
    return container.child(i)->game_object().get<FormulaItem>();
}

// Draws or hides every renderer of a row without touching its active flags, which carry meaning.
void set_drawn(eng::GameObject& obj, bool on) {
    if (auto* s = obj.get<eng::SpriteRenderer>()) s->visible = on;
    if (auto* t = obj.get<eng::TextLabel>()) t->visible = on;
    // Recursion reaches the label, marker and highlight below a row, so a row scrolled out of the
    // list disappears as a whole while a marker's active flag still tells whether a reward waits.
    for (eng::Transform* ch : obj.transform().children()) set_drawn(ch->game_object(), on);
}

std::string day_text() {
    GameController* gc = GameController::instance;
    return std::to_string(gc ? gc->day_num : 0);
}

}  // namespace

TaskWindow::~TaskWindow() {
    // Clears the pointer only if it is still this window; when a newer window has already woken,
    // destroying the old one must not unregister it.
    if (instance == this) instance = nullptr;
}

void TaskWindow::awake() {
    instance = this;
}

void TaskWindow::on_enable() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    formula_id = gc->formula_list.empty() ? std::string() : gc->formula_list.front();
    task_id = gc->task_list.empty() ? std::string() : gc->task_list.front();
    Click_Show_Task();
}

void TaskWindow::update(float) {
    if (body_anim) {
        // Until the window is told to show or hide, it is shown.
        auto* anim = game_object().get<eng::Animator>();
        bool shown = !anim || !anim->flags().count("Show") || anim->get_bool("Show");
        body_anim->set_bool("Show", shown);
    }
    // Runs every frame because scroll_to moves the container over half a second, and rows cross
    // the list's edges during that time.
    clip_rows(task_item.get());
    clip_rows(formula_item.get());
}

// Shows only the rows whose centre lies within the list and brings each row to the current
// row_height. A container on a hidden page is skipped, so its rows catch up on the first update
// after the page is shown.
void TaskWindow::clip_rows(eng::GameObject* item) {
    if (!item || !item->transform().parent()) return;
    eng::Transform& container = *item->transform().parent();
    if (!container.game_object().active_in_hierarchy()) return;
    float base = container.local_position().y;
    // The furthest centre at which a row still fits: 280 - 35 = 245, plus 1 so that rounding does
    // not drop a row standing exactly at the edge.
    float limit = kListHalfHeight - kRowStep / 2 + 1;
    // Child 0 is the hidden template, so rows start at 1 here and in the other loops that fill or
    // refresh them.
    for (int i = 1; i < container.child_count(); ++i) {
        eng::GameObject& row = container.child(i)->game_object();
        bool drawn = std::abs(base + row.transform().local_position().y) <= limit;
        auto* item_row = row.get<FormulaItem>();
        // The press area and the picture must change together, or presses would miss the visible
        // row. The highlight stays 4 smaller: 56 for a row of 60.
        if (auto* r = row.get<eng::ScreenRect>(); item_row && r && r->size.y != row_height) {
            r->size.y = row_height;
            if (auto* sp = row.get<eng::SpriteRenderer>()) sp->size.y = row_height;
            if (eng::GameObject* glow = item_row->highlight()) {
                if (auto* gr = glow->get<eng::ScreenRect>()) gr->size.y = row_height - 4;
                if (auto* gs = glow->get<eng::SpriteRenderer>()) gs->size.y = row_height - 4;
            }
        }
        // The walk through the row's children is done only when visibility flips; the flag in the
        // row remembers the last result.
        if (item_row && item_row->drawn != drawn) {
            item_row->drawn = drawn;
            set_drawn(row, drawn);
        }
    }
}

// The store wins over the controller's map: the fallback is used only when there is no store at
// all. With a store, a missing key reads as 0.
int TaskWindow::stored_state(const std::string& key, int fallback) const {
    eng::Prefs* prefs = scene().services().prefs;
    return prefs ? prefs->get_int(key, 0) : fallback;
}

// Works together with row_y. With 10 rows and the template, child_count is 11: rows 0 to 3 give
// 280 - 385 = -105, which puts row 0 at 350 - 105 = 245, the top slot. Row 9 gives 70 * min(9, 6)
// - 385 = 35, which puts it at -280 + 35 = -245, the bottom slot. The cap of child_count - 5 thus
// stops the list at its last row.
float TaskWindow::scroll_target(int num, int child_count) {
    float b = num < 4 ? 280.0f : kRowStep * static_cast<float>(std::min(num, child_count - 5));
    return b - 35.0f * static_cast<float>(child_count);
}

// Stacks rows downwards from half a step below the top of a container 70 * child_count high and
// centred on its origin. For 11 children, row 0 sits at 385 - 35 = 350 and row 1 at 280.
float TaskWindow::row_y(int num, int child_count) {
    return 35.0f * static_cast<float>(child_count) - kRowStep / 2 - kRowStep * static_cast<float>(num);
}

void TaskWindow::scroll_to(FormulaItem& row) {
    eng::Transform* container = row.transform().parent();
    if (!container) return;
    // Only y changes; x and z are read back because the tween takes a complete position.
    eng::Vec3 p = container->local_position();
    float y = scroll_target(row.num, container->child_count());
    scene().tweens().local_move(container->game_object(), {p.x, y, p.z}, 0.5f);
}

// Takes the selection look off the whole list, so no earlier choice stays highlighted when the
// detail panel moves to another entry. The template is included, which is harmless as it stays
// hidden.
void TaskWindow::paint_rows_black(eng::GameObject& item) {
    eng::Transform* container = item.transform().parent();
    if (!container) return;
    for (int i = 0; i < container->child_count(); ++i) {
        if (FormulaItem* row = row_at(*container, i)) {
            row->paint(kBlack);
            show(row->highlight(), false);
        }
    }
}

void TaskWindow::Click_Show_Task() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    show(task_page, true);
    show(formula_page, false);
    task_id = gc->task_list.empty() ? std::string() : gc->task_list.front();
    eng::Transform* container = container_of(task_item);
    if (!container) return;

    // State 0 hides the name and greys the row, 1 shows the name, 2 adds the marker for a waiting
    // reward, and 3 greys the name once claimed. On the first showing an open task keeps the
    // colour its template gave it; later showings must set white explicitly, because the row may
    // have been grey before.
    auto fill = [&](FormulaItem& row, bool first_showing) {
        int s = stored_state(row.id, gc->task_prefs[row.id]);
        if (eng::TextLabel* label = row.label()) {
            label->set_text(s <= 0 ? "?????" : gc->Get(row.id + "_name"));
            if (first_showing) {
                if (s == 0 || s > 2) label->color = kGrey;
            } else {
                label->color = (s == 1 || s == 2) ? kWhite : kGrey;
            }
        }
        show(row.marker(), s == 2);
    };

    if (container->child_count() == 1) {
        eng::Scene& sc = scene();
        // The final number of children, template included. It is computed up front because
        // child_count() grows with each row made, and row_y needs the same total for all of them.
        int c = static_cast<int>(gc->task_list.size()) + 1;
        for (size_t i = 0; i < gc->task_list.size(); ++i) {
            eng::GameObject& obj = sc.instantiate(task_row_template, container->position(), container);
            obj.set_active(true);
            obj.transform().set_local_scale({1, 1, 1});
            obj.transform().set_local_position({0, row_y(static_cast<int>(i), c), 0});
            FormulaItem* row = obj.get<FormulaItem>();
            if (!row) continue;
            obj.name = gc->task_list[i];
            row->id = gc->task_list[i];
            // The index in the list, not the child index, which is one higher; scroll_to feeds it
            // to scroll_target.
            row->num = static_cast<int>(i);
            row->is_task = true;
            fill(*row, true);
        }
    } else {
        for (int i = 1; i < container->child_count(); ++i)
            if (FormulaItem* row = row_at(*container, i)) {
                show(row->marker(), false);
                fill(*row, false);
            }
    }

    // The row chosen last time is selected again; without one, the first real row is taken. An
    // empty list selects nothing and leaves the detail panel as it was.
    FormulaItem* selected = task_child ? task_child->get<FormulaItem>() : nullptr;
    if (!selected && container->child_count() > 1) selected = row_at(*container, 1);
    if (selected) selected->Click_Task();
}

void TaskWindow::Click_Task_Item(const std::string& id) {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    // Looked up with find, so asking about an unknown id does not add it to the map; it reads as
    // state 0 and shows only placeholders.
    auto it = gc->task_prefs.find(id);
    int s = it == gc->task_prefs.end() ? 0 : it->second;
    if (s <= 0) {
        set_text(task_name, gc->Get("?????"));
        set_text(task_desc, "?????????");
        set_text(task_reward, "");
        show(get_btn, false);
        show(tick, false);
    } else {
        set_text(task_name, gc->Get(id + "_name"));
        set_text(task_desc, gc->Get(id + "_desc"));
        set_text(task_reward, gc->Get(id + "_rewd"));
        // The claim button and the tick exclude each other: state 2 offers the button, 3 shows the
        // tick, and 1 shows neither.
        show(get_btn, s == 2);
        show(tick, s > 2);
    }
    if (task_item) paint_rows_black(*task_item);
}

void TaskWindow::Click_Show_Formula() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    show(task_page, false);
    show(formula_page, true);
    eng::Transform* container = container_of(formula_item);
    if (!container) return;

    // Same scheme as the task page: a container with one child has only its template, so the rows
    // are made now; otherwise they are refreshed in place.
    if (container->child_count() == 1) {
        eng::Scene& sc = scene();
        int c = static_cast<int>(gc->formula_list.size()) + 1;
        for (size_t i = 0; i < gc->formula_list.size(); ++i) {
            eng::GameObject& obj = sc.instantiate(formula_row_template, container->position(), container);
            obj.set_active(true);
            obj.transform().set_local_scale({1, 1, 1});
            obj.transform().set_local_position({0, row_y(static_cast<int>(i), c), 0});
            FormulaItem* row = obj.get<FormulaItem>();
            if (!row) continue;
            const std::string& id = gc->formula_list[i];
            obj.name = id;
            row->id = id;
            row->num = static_cast<int>(i);
            row->is_task = false;
            if (eng::TextLabel* label = row->label()) {
                label->set_text(gc->Get(id));
                // Only a locked idea needs a colour here, since a fresh row already has the
                // template's colour. Idea names stay readable even when locked, unlike task names.
                if (stored_state(id, gc->formula_prefs[id]) == 0) label->color = kGrey;
            }
        }
    } else {
        for (int i = 1; i < container->child_count(); ++i) {
            FormulaItem* row = row_at(*container, i);
            if (!row) continue;
            int s = stored_state(row->id, gc->formula_prefs[row->id]);
            if (eng::TextLabel* label = row->label()) {
                label->set_text(gc->Get(row->id));
                label->color = (s == 1 || s == 2) ? kWhite : kGrey;
            }
        }
    }

    FormulaItem* selected = formula_child ? formula_child->get<FormulaItem>() : nullptr;
    if (!selected && container->child_count() > 1) selected = row_at(*container, 1);
    if (selected) selected->Click_Formula();
}

void TaskWindow::Click_Formula_Item(const std::string& id) {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    if (formula_icon) {
        std::vector<std::string>* set = gc->icon_set(Card::Get_kind(id));
        int index = Card::Get_icon(id);
        // The index is checked against the set chosen by the card's kind; if it does not fit, the
        // picture is left unchanged.
        if (set && index >= 0 && index < static_cast<int>(set->size()))
            formula_icon->picture = (*set)[static_cast<size_t>(index)];
    }
    set_text(formula_name, gc->Get(id));
    auto it = gc->formula_prefs.find(id);
    // State 1 alone reveals the description and recipe text. Any other value shows placeholders
    // and offers the ad that unlocks the idea.
    if (stored_state(id, it == gc->formula_prefs.end() ? 0 : it->second) == 1) {
        set_text(formula_desc, gc->Get(id + "_desc"));
        set_text(formula_text, gc->Get(id + "_idea"));
        show(ad_btn, false);
    } else {
        set_text(formula_desc, "?????????");
        set_text(formula_text, gc->Get("formula_state_0"));
        show(ad_btn, true);
    }
    if (formula_item) paint_rows_black(*formula_item);
}

void TaskWindow::Click_Get_Rewards() {
    GameController* gc = GameController::instance;
    if (!gc || task_id.empty()) return;
    auto state = gc->task_prefs.find(task_id);
    // Guards against a repeated press: a successful claim moves the state from 2 to 3, so the next
    // call ends here.
    if (state == gc->task_prefs.end() || state->second != 2) return;  // nothing waits to be claimed
    eng::Scene& sc = scene();

    const std::string* entry = gc->rewardStr ? gc->rewardStr->find(task_id) : nullptr;
    // The entry is split into fields: the first is the card's id, the second is handed on to
    // make_card. A missing entry becomes an empty list and falls into the warning below, yet the
    // task still goes on to be marked as claimed.
    std::vector<std::string> fields = entry ? split_fields(*entry) : std::vector<std::string>{};
    if (gc->audio && gc->sounds.size() > 1) gc->audio->play(gc->sounds[1]);
    if (fields.size() < 2) {
        eng::log::warn("reward of {} is missing or short; it gives no card", task_id);
    } else if (gc->textStr && gc->textStr->contains(fields[0])) {
        // Reached only when the text table knows the card id. One random point within the board's
        // bounds serves as both positions passed to make_card.
        float x = sc.random().real_range(gc->min_x, gc->max_x);
        float y = sc.random().real_range(gc->min_y, gc->max_y);
        gc->make_card(fields[0], {x, y, 0}, {x, y, 0}, fields[1]);
    }
    eng::Prefs* prefs = sc.services().prefs;
    if (!prefs || prefs->has(task_id)) {
        // Store and map are changed together, since rows read the store while the detail panel and
        // the claim check read the map. Without a store, only the map changes.
        store_state(prefs, task_id, 3);
        gc->task_prefs[task_id] = 3;
    }
    if (gc->task_btn_anim) gc->task_btn_anim->set_bool("Jump", false);
    gc->report("Click_Get_Rewards", task_id);
    // Must come after the state change: the refresh removes the row's marker and swaps the claim
    // button for the tick.
    Click_Show_Task();
}

void TaskWindow::Click_Ad_Unlock() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    // The callbacks can run after the window is gone, so they hold a checked reference instead of
    // a bare this.
    eng::Ref<TaskWindow> self(this);
    // Copied now, because the player may select another idea before the ad ends; the unlock
    // belongs to the idea that was selected at the press.
    std::string id = formula_id;
    gc->offer_rewarded(
        "Click_Ad_Unlock", day_text(),
        [self, id] {
            if (!self) return;
            if (GameController* now = GameController::instance) now->report("Finish_Ad_Unlock", day_text());
            // Written before the page is shown again, as the refresh reads the state back from the
            // store.
            store_state(self->scene().services().prefs, id, 1);
            self->Click_Show_Formula();
        },
        [self] {
            // At the control the player pressed: the claim button lives on the other page, hidden now.
            if (self->ad_btn) show_ad_not_ready(self->ad_btn->transform());
        });
}

}  // namespace fog
