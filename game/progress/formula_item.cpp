/*
 * Turns presses on a book row into a selection in the task window. Down and drag events go
 * straight to the scroller that holds the row; the release then asks that scroller how far the
 * pointer travelled before it treats the press as a click. A click stores the row's id and object
 * on the window, lets the window handle the id, and then lights the row and scrolls to it.
 */
#include "game/progress/formula_item.h"

#include "engine/camera.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "game/progress/list_scroll.h"
#include "game/progress/task_window.h"

namespace fog {

namespace {

// Null when the row has too few children, so callers test the result and not the count.
eng::GameObject* child_object(const eng::GameObject& row, int i) {
    const eng::Transform& t = row.transform();
    return i < t.child_count() ? &t.child(i)->game_object() : nullptr;
}

const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

eng::TextLabel* FormulaItem::label() const {
    eng::GameObject* o = child_object(game_object(), 0);
    return o ? o->get<eng::TextLabel>() : nullptr;
}

eng::GameObject* FormulaItem::highlight() const {
    return child_object(game_object(), 1);
}

eng::GameObject* FormulaItem::marker() const {
    return child_object(game_object(), 2);
}

void FormulaItem::paint(eng::Color c) const {
    if (auto* sprite = game_object().get<eng::SpriteRenderer>()) sprite->color = c;
}

void FormulaItem::Click_Task() {
    TaskWindow* w = TaskWindow::instance;
    if (!w) return;
    w->task_id = id;
    w->task_child = &game_object();
    w->Click_Task_Item(id);
    // Painted after the window's handler has run, so this row ends up white whatever colours that
    // call sets.
    paint(kWhite);
    if (eng::GameObject* h = highlight()) h->set_active(true);
    w->scroll_to(*this);
}

void FormulaItem::Click_Formula() {
    TaskWindow* w = TaskWindow::instance;
    if (!w) return;
    w->formula_id = id;
    w->formula_child = &game_object();
    w->Click_Formula_Item(id);
    paint(kWhite);
    if (eng::GameObject* h = highlight()) h->set_active(true);
    w->scroll_to(*this);
}

namespace {

// Climbs from the row to its container and on to the list, which carries the ListScroll; a row
// without both ancestors gives null and its events are dropped.
ListScroll* scroller_of(const FormulaItem& row) {
    const eng::Transform* content = row.transform().parent();
    const eng::Transform* list = content ? content->parent() : nullptr;
    return list ? list->game_object().get<ListScroll>() : nullptr;
}

}  // namespace

void FormulaItem::on_pointer_down(const eng::PointerEvent& e) {
    if (ListScroll* s = scroller_of(*this)) s->on_pointer_down(e);
}

void FormulaItem::on_pointer_drag(const eng::PointerEvent& e) {
    if (ListScroll* s = scroller_of(*this)) s->on_pointer_drag(e);
}

void FormulaItem::on_pointer_up(const eng::PointerEvent& e) {
    // A press that scrolled the list selects nothing.
    if (const ListScroll* s = scroller_of(*this); s && s->dragged() > 12) return;
    // Without a main camera the hit test uses the reference size.
    eng::Vec2 viewport = scene().main_camera() ? scene().main_camera()->viewport() : eng::reference_screen;
    if (!drawn || !game_object().active_in_hierarchy() || !eng::screen_hit(game_object(), e.screen, viewport))
        return;
    if (is_task)
        Click_Task();
    else
        Click_Formula();
}

}  // namespace fog
