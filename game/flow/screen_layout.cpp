#include "game/flow/screen_layout.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/board/card_template.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/screens.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/formula_item.h"
#include "game/progress/local_text.h"
#include "game/progress/task_window.h"
#include "game/ui/ui.h"

namespace fog {

ScreenLayout* ScreenLayout::instance = nullptr;

namespace {

constexpr float kMargin = 10;
constexpr float kGap = 8;
// Today's one-row look: the bottom buttons sit 20 units in from the right edge and 20 apart.
constexpr float kButtonInset = 20;
constexpr float kBandPad = 8;
// The pause and speed controls' corner of the top band, and the tip strip's widths.
constexpr float kCornerHeight = 59;
constexpr float kCornerWidth = 170;
constexpr float kCornerMiddle = 34;      // from the top edge to the controls' middle
constexpr float kTipWidth = 600;         // the least room beside the corner controls
constexpr float kTipWideWidth = 800;     // the widest the strip grows
constexpr float kTipRowMinHeight = 480;  // a shorter window keeps the tip beside the corner controls
// The board's margin around the storage level's bounds, as the level's background draws it.
constexpr float kBoardMarginX = 0.8f;
constexpr float kBoardMarginTop = 0.9f;
constexpr float kBoardMarginBottom = 1.1f;
// The strip's own base size (the larger of a shop button and the sell area).
constexpr float kStripHalfHeight = 0.65f;
constexpr float kStripHalfWidth = 0.85f;
constexpr float kStripBaseHalfHeight = 0.65f;
constexpr float kStripGap = 0.25f;
// Layout units per world unit of the desktop look (1280x720's whole board).
constexpr float kDesktopUnitsPerWorld = 72;

}  // namespace

struct ScreenLayout::Units {
    float s;            // pixels per unit
    float left, right;  // units from the window's left edge
    float bottom, top;  // units from the window's bottom edge, y up
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

namespace {

using Units = ScreenLayout::Units;

Units units_of(float s, eng::Vec2 viewport, eng::ScreenBox safe) {
    return {s, safe.x / s, (safe.x + safe.w) / s, (viewport.y - safe.y - safe.h) / s,
            (viewport.y - safe.y) / s};
}

eng::GameObject* find(eng::Scene& scene, const char* name) {
    return scene.find(name);
}

// A root screen object placed from the window's bottom left corner.
void place_root(eng::GameObject& obj, float x, float y) {
    if (auto* r = obj.get<eng::ScreenRect>()) r->anchor = {0, 0};
    eng::Vec3 p = obj.transform().local_position();
    obj.transform().set_local_position({x, y, p.z});
}

void set_width(eng::GameObject& obj, float w) {
    if (auto* r = obj.get<eng::ScreenRect>()) r->size.x = w;
    if (auto* sp = obj.get<eng::SpriteRenderer>()) sp->size.x = w;
}

eng::GameObject* child_named(eng::GameObject& obj, const std::string& name) {
    for (eng::Transform* c : obj.transform().children())
        if (c->game_object().name == name) return &c->game_object();
    return nullptr;
}

void move_local_x(eng::GameObject* obj, float x) {
    if (!obj) return;
    eng::Vec3 p = obj->transform().local_position();
    obj->transform().set_local_position({x, p.y, p.z});
}

// A counter chip: its icon at the left end, its text filling the rest.
void resize_counter(eng::GameObject& chip, float w) {
    set_width(chip, w);
    const std::string base = chip.name.substr(0, chip.name.size() - std::string("_Chip").size());
    move_local_x(child_named(chip, base + "_Icon"), -w / 2 + 24);
    if (eng::GameObject* label = child_named(chip, base)) {
        move_local_x(label, 19);
        if (auto* t = label->get<eng::TextLabel>()) t->box = {w - 46, 40};
        if (auto* r = label->get<eng::ScreenRect>()) r->size = {w - 46, 40};
    }
}

// The day chip: the day number at the left end, the day bar filling the rest.
void resize_day(eng::GameObject& chip, float w) {
    set_width(chip, w);
    move_local_x(child_named(chip, "Day_Text"), -w / 2 + 36);
    move_local_x(child_named(chip, "Day_Caption"), -w / 2 + 36);
    if (eng::GameObject* bar = child_named(chip, "Load_bar")) {
        const float left = -w / 2 + 70, right = w / 2 - 16;
        move_local_x(bar, (left + right) / 2);
        if (auto* f = bar->get<eng::FillImage>()) f->size.x = right - left;
        if (auto* r = bar->get<eng::ScreenRect>()) r->size.x = right - left;
    }
}

void resize_button(eng::GameObject& btn, float w) {
    set_width(btn, w);
    for (eng::Transform* c : btn.transform().children())
        if (auto* t = c->game_object().get<eng::TextLabel>()) {
            const float h = btn.get<eng::ScreenRect>() ? btn.get<eng::ScreenRect>()->size.y : 40;
            t->box = {w - 16, h - 8};
        }
}

struct Item {
    eng::GameObject* obj;
    float pref_w, min_w, h;
    enum Kind { Day, Counter, Button } kind;
    float w = 0;
};

void resize(Item& it) {
    switch (it.kind) {
        case Item::Day:
            resize_day(*it.obj, it.w);
            break;
        case Item::Counter:
            resize_counter(*it.obj, it.w);
            break;
        case Item::Button:
            resize_button(*it.obj, it.w);
            break;
    }
}

// Splits items into rows that fit `room` units, each as wide as its items' preferred widths allow and no
// narrower than their minimum.
std::vector<std::vector<Item*>> wrap(std::vector<Item>& items, float room, float gap) {
    std::vector<std::vector<Item*>> rows;
    size_t i = 0;
    while (i < items.size()) {
        size_t n = 0;
        float min_sum = 0;
        while (i + n < items.size()) {
            float next = min_sum + items[i + n].min_w + (n > 0 ? gap : 0);
            if (n > 0 && next > room) break;
            min_sum = next;
            ++n;
        }
        std::vector<Item*> row;
        float pref = 0;
        for (size_t k = 0; k < n; ++k) pref += items[i + k].pref_w;
        const float free = room - gap * static_cast<float>(n - 1);
        const float k_shrink = pref > free ? free / pref : 1;
        for (size_t k = 0; k < n; ++k) {
            Item& it = items[i + k];
            it.w = std::max(std::min(it.min_w, it.pref_w), it.pref_w * k_shrink);
            it.w = std::min(it.w, room);
            row.push_back(&it);
        }
        rows.push_back(row);
        i += n;
    }
    return rows;
}

bool reachable(eng::Scene& scene, const eng::GameObject& obj, const eng::ScreenBox& box, eng::Vec2 viewport,
               bool pressable) {
    if (!obj.active_in_hierarchy() || box.w < 1 || box.h < 1) return false;
    const eng::Vec2 c{box.x + box.w / 2, box.y + box.h / 2};
    if (c.x < 0 || c.y < 0 || c.x > viewport.x || c.y > viewport.y) return false;
    eng::GameObject* top = scene.pointer_target(c);
    if (pressable) return top && (top == &obj || top->transform().is_child_of(obj.transform()));
    // Something that only shows (a counter) is hidden when a screen object that takes presses is drawn over
    // it; a notice's invisible hold on the screen hides nothing.
    return !(top && eng::is_screen_object(*top) && top->get<eng::SpriteRenderer>() && top != &obj &&
             !top->transform().is_child_of(obj.transform()));
}

void collect_controls(eng::Scene& scene, eng::GameObject& obj, eng::Vec2 viewport,
                      std::vector<ScreenControl>& out) {
    if (!obj.active_self() || obj.destroy_pending()) return;
    if (obj.get<Control>() && obj.get<eng::ScreenRect>()) {
        eng::ScreenBox box = eng::screen_box(obj, viewport);
        out.push_back({obj.name, box, reachable(scene, obj, box, viewport, true)});
    }
    for (eng::Transform* c : obj.transform().children())
        collect_controls(scene, c->game_object(), viewport, out);
}

}  // namespace

float widest_size(const GameController& gc, eng::ScreenBox view, float viewport_h) {
    return std::max(static_cast<float>(gc.storage_level) + 4, fit_size(board_extent(gc), view, viewport_h));
}

float first_view_size(const GameController& gc, eng::ScreenBox view, eng::Vec2 viewport) {
    const float widest = widest_size(gc, view, viewport.y);
    if (view.w >= view.h) return widest;
    // Upright, the whole board fills only a band across the middle: start closer, with the board's whole
    // height in view and the whole shop strip across it, so every drop target is in reach, and pan sideways;
    // but no closer than the desktop look, where cards are already big enough.
    const WorldBox b = board_extent(gc);
    const float strip_half_w = gc.strip_half_width * gc.strip_scale + 0.1f;
    const float height = fit_size({0, b.min_y, 0, b.max_y}, view, viewport.y);
    const float strip = fit_size({-strip_half_w, 0, strip_half_w, 0}, view, viewport.y);
    const float desktop = viewport.y / (2 * kDesktopUnitsPerWorld * eng::screen_scale(viewport));
    return std::clamp(std::max({height, strip, desktop}), std::min(kClosestSize, widest), widest);
}

WorldBox board_extent(const GameController& gc) {
    WorldBox b{gc.min_x - kBoardMarginX, gc.min_y - kBoardMarginBottom, gc.max_x + kBoardMarginX,
               gc.max_y + kBoardMarginTop};
    const float k = gc.strip_scale;
    const float strip_top = gc.max_y + strip_lift(gc) + (gc.strip_upper_rows + kStripHalfHeight) * k;
    b.max_y = std::max(b.max_y, strip_top + 0.1f);
    const float strip_half_w = gc.strip_half_width * k + 0.1f;
    b.min_x = std::min(b.min_x, -strip_half_w);
    b.max_x = std::max(b.max_x, strip_half_w);
    return b;
}

float fit_size(const WorldBox& box, eng::ScreenBox view, float viewport_h) {
    if (view.w <= 0 || view.h <= 0) return 0;
    // size s shows viewport_h / (2 s) pixels per world unit.
    return std::max(box.width() * viewport_h / (2 * view.w), box.height() * viewport_h / (2 * view.h));
}

eng::ScreenBox world_box_on_screen(const eng::Camera& cam, eng::Vec3 centre, eng::Vec2 size) {
    eng::Vec2 a = cam.world_to_screen({centre.x - size.x / 2, centre.y + size.y / 2, 0});
    eng::Vec2 b = cam.world_to_screen({centre.x + size.x / 2, centre.y - size.y / 2, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

ScreenLayout::~ScreenLayout() {
    if (instance == this) instance = nullptr;
}

void ScreenLayout::awake() {
    instance = this;
}

void ScreenLayout::update(float) {
    eng::Camera* cam = scene().main_camera();
    if (!cam) return;
    const eng::Vec2 vp = cam->viewport();
    const eng::ScreenBox safe = cam->safe_area();
    if (!(vp == viewport_) || !(safe == safe_) || density_ != eng::screen_density()) apply(vp, safe);
    keep_cards_clear();
}

void ScreenLayout::apply(eng::Vec2 viewport, eng::ScreenBox safe) {
    viewport_ = viewport;
    safe_ = safe;
    density_ = eng::screen_density();
    const float s = eng::screen_scale(viewport);
    place_bands(s, viewport, safe);
    fit_strip(viewport);
    GameController* gc = GameController::instance;
    eng::Camera* cam = scene().main_camera();
    if (gc && cam) {
        // The first layout, and every new window shape, starts from the first view of the board.
        cam->ortho_size = first_view_size(*gc, board_view_, viewport);
        centre_camera_on_board(*cam, *gc, board_view_);
    }
}

void ScreenLayout::place_bands(float s, eng::Vec2 viewport, eng::ScreenBox safe) {
    eng::Scene& sc = scene();
    const Units u = units_of(s, viewport, safe);
    portrait_ = u.width() < u.height();

    // Top band: pause and speed in the top right corner, as far in as today's look has them.
    float top_band = 0, corner_w = 0;
    if (eng::GameObject* corner = find(sc, "Corner_Controls")) {
        place_root(*corner, u.right, u.top);
        top_band = kCornerHeight;
        corner_w = kCornerWidth;
    }

    // The tip strip and the task banner share one place in the top band, so they never lie over the board
    // or a card on it: beside the corner controls where the window has room for the whole strip (or no height
    // to spare for a row), two lines high; else in a row of their own beneath them, three lines high. Either
    // is as wide as the room allows, so a long tip wraps in few lines.
    const float beside_room = u.width() - corner_w - kGap - 2 * kMargin;
    const bool beside = beside_room >= kTipWidth || u.height() < kTipRowMinHeight;
    const float tip_w = std::min(kTipWideWidth, beside ? beside_room : u.width() - 2 * kMargin);
    const float tip_h = beside ? 50.0f : 72.0f;  // beside: as high as the corner controls
    float tip_x = u.left + u.width() / 2, tip_y = u.top - kCornerMiddle;
    if (beside) {
        // Centred on the window unless that would reach the corner controls.
        tip_x = std::min(tip_x, u.right - corner_w - kGap - tip_w / 2);
    } else {
        tip_y = u.top - top_band - kGap - tip_h / 2;
        top_band += kGap + tip_h + kBandPad;
    }
    for (const char* name : {"Tip_Strip", "Task_Banner"}) {
        eng::GameObject* strip = find(sc, name);
        if (!strip) continue;
        if (auto* r = strip->get<eng::ScreenRect>()) r->size = {tip_w, tip_h};
        if (auto* sp = strip->get<eng::SpriteRenderer>()) sp->size = {tip_w, tip_h};
        if (auto* t = child_named(*strip, std::string(name) + "_Text"))
            if (auto* label = t->get<eng::TextLabel>()) label->box = {tip_w - 20, tip_h - 4};
        place_root(*strip, tip_x, tip_y);
    }

    // Bottom band.
    std::vector<Item> counters, buttons;
    const std::pair<const char*, Item::Kind> chips[] = {{"Day_Chip", Item::Day},
                                                        {"Food_Text_Chip", Item::Counter},
                                                        {"Storage_Text_Chip", Item::Counter},
                                                        {"Coin_Text_Chip", Item::Counter}};
    for (auto [name, kind] : chips)
        if (eng::GameObject* o = find(sc, name))
            counters.push_back(
                {o, kind == Item::Day ? 216.0f : 196.0f, kind == Item::Day ? 140.0f : 130.0f, 48, kind});
    eng::GameObject* task_holder = find(sc, "Task_Btn");
    eng::GameObject* task_btn = find(sc, "Click_Task_Show");
    if (eng::GameObject* o = find(sc, "Ad_Coin")) buttons.push_back({o, 240, 150, 56, Item::Button});
    if (task_holder && task_btn) buttons.push_back({task_btn, 140, 110, 56, Item::Button});
    if (eng::GameObject* o = find(sc, "DebugField"); o && o->active_self())
        buttons.insert(buttons.begin(), {o, 380, 380, 52, Item::Button});

    auto width_of = [](const std::vector<Item>& items, float gap) {
        float w = 0;
        for (const Item& it : items) w += it.pref_w;
        return w + gap * static_cast<float>(items.empty() ? 0 : items.size() - 1);
    };
    float bottom_band = 0;
    const float one_row =
        kMargin + width_of(counters, kGap) + kButtonInset + width_of(buttons, kButtonInset) + kButtonInset;
    // A placed item: x of its left edge and y of its bottom edge, in units from the window's corner.
    auto put = [&](Item& it, float left, float bottom) {
        resize(it);
        const float x = left + it.w / 2, y = bottom + it.h / 2;
        if (it.obj == task_btn && task_holder) {
            place_root(*task_holder, x, y);
            if (auto* r = task_holder->get<eng::ScreenRect>()) r->size = {it.w, it.h};
            // The badge sits inside the button's top right corner, clear of its neighbours; a button narrower
            // than its own width moves its label aside, so the badge never sits on the text.
            if (eng::GameObject* badge = child_named(*task_holder, "Task_Badge")) {
                const eng::Vec2 half = badge->get<eng::ScreenRect>()
                                           ? badge->get<eng::ScreenRect>()->size * 0.5f
                                           : eng::Vec2{15, 15};
                badge->transform().set_local_position({it.w / 2 - half.x - 3, it.h / 2 - half.y - 3, 0});
                const float aside = it.w < it.pref_w ? 2 * half.x + 3 : 0;
                for (eng::Transform* c : task_btn->transform().children())
                    if (auto* t = c->game_object().get<eng::TextLabel>()) {
                        t->box.x = it.w - 16 - aside;
                        move_local_x(&c->game_object(), -aside / 2);
                    }
            }
        } else if (it.kind == Item::Button && it.obj->transform().parent()) {
            eng::Vec3 p = it.obj->transform().local_position();
            it.obj->transform().set_local_position({x, y, p.z});
        } else if (it.kind == Item::Button) {
            place_root(*it.obj, x, y);
        } else {
            // Counters are children of the hud node at the window's bottom left corner.
            eng::Vec3 p = it.obj->transform().local_position();
            it.obj->transform().set_local_position({x, y, p.z});
        }
        bottom_band = std::max(bottom_band, bottom + it.h - u.bottom);
    };
    if (one_row <= u.width()) {
        // Today's look: counters from the left, the buttons from the right, all on one row.
        float x = u.left + kMargin;
        for (Item& it : counters) {
            it.w = it.pref_w;
            put(it, x, u.bottom + kMargin);
            x += it.w + kGap;
        }
        x = u.right - kButtonInset;
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            it->w = it->pref_w;
            x -= it->w;
            put(*it, x, u.bottom + 22);
            x -= kButtonInset;
        }
    } else {
        // Rows from the bottom up: the buttons within thumb reach, the counters above them.
        float y = u.bottom + kMargin;
        const float room = u.width() - 2 * kMargin;
        for (const auto& row : wrap(buttons, room, kButtonInset)) {
            float w = 0, h = 0;
            for (Item* it : row) w += it->w, h = std::max(h, it->h);
            w += kButtonInset * static_cast<float>(row.size() - 1);
            float x = u.right - kMargin - w;
            for (Item* it : row) {
                put(*it, x, y);
                x += it->w + kButtonInset;
            }
            y += h + kGap;
        }
        for (const auto& row : wrap(counters, room, kGap)) {
            float x = u.left + kMargin, h = 0;
            for (Item* it : row) {
                put(*it, x, y);
                x += it->w + kGap;
                h = std::max(h, it->h);
            }
            y += h + kGap;
        }
    }
    bottom_band += kBandPad;

    // Bands in window pixels, the whole width of the safe area.
    bands_.clear();
    const eng::ScreenBox top_px{safe.x, safe.y, safe.w, top_band * s};
    const eng::ScreenBox bottom_px{safe.x, safe.y + safe.h - bottom_band * s, safe.w, bottom_band * s};
    if (top_px.h > 0) bands_.push_back(top_px);
    bands_.push_back(bottom_px);
    board_view_ = {safe.x, top_px.y + top_px.h, safe.w, std::max(0.0f, bottom_px.y - (top_px.y + top_px.h))};

    const float band_top_units = u.bottom + bottom_band;
    const bool one = one_row <= u.width();

    // The describe panel: above the bottom band at either side in a wide window; centred in a narrow one,
    // above the bottom band or under the top band.
    if (eng::GameObject* panel = find(sc, "Describle_Notice")) {
        const float pw = std::min(420.0f, u.width() - 2 * kMargin);
        const float x = one ? u.left + 20 + pw / 2 : u.left + u.width() / 2;
        const float y = one ? std::max(145.0f, band_top_units + 75 - 16) : band_top_units + 75 + 4;
        eng::Transform* holder = panel->transform().parent();
        if (DescribeTip* tip = holder ? holder->game_object().get<DescribeTip>() : nullptr) {
            tip->sideways = one;
            tip->left_x = x;
            tip->right_x = u.right - 20 - pw / 2;
            tip->centre_x = x;
            tip->low_y = y;
            tip->high_y = std::max(y, u.top - top_band - kGap - 75);
            tip->board_middle_px = board_view_.y + board_view_.h / 2;
        }
        set_width(*panel, pw);
        if (auto* n = child_named(*panel, "Describle_Name"))
            if (auto* t = n->get<eng::TextLabel>()) t->box = {pw - 60, 30};
        if (auto* d = child_named(*panel, "Describle_Text"))
            if (auto* t = d->get<eng::TextLabel>()) t->box = {pw - 40, 80};
        move_local_x(child_named(*panel, "Describle_Price"), pw / 2 - 30);
        if (eng::Transform* holder = panel->transform().parent())
            if (auto* slide = holder->game_object().get<FlagAnimation>()) {
                slide->shown_pos = {x, y, 0};
                slide->hidden_pos = {x, -120, 0};
                panel->transform().set_local_position(slide->amount > 0 ? slide->shown_pos
                                                                        : slide->hidden_pos);
            }
    }

    // The sell prompt: under the top band, as wide as the window allows.
    if (eng::GameObject* prompt = find(sc, "text_card_beyond")) {
        const float w = std::min(640.0f, u.width() - 2 * kMargin);
        set_width(*prompt, w);
        if (auto* line = child_named(*prompt, "text_card_beyond_Line"))
            if (auto* t = line->get<eng::TextLabel>()) t->box = {w - 20, 50};
        // Clear of the top band, however tall the tip row made it.
        place_root(*prompt, u.left + u.width() / 2, u.top - std::max(110.0f, top_band + kGap + 28));
    }

    // Notices and the pause mask: centred in the safe area; a narrow window narrows them and their buttons.
    const float cx = u.left + u.width() / 2, cy = u.bottom + u.height() / 2;
    if (eng::GameObject* mask = find(sc, "Pause_Mask")) place_root(*mask, cx, cy);
    GameController* gc = GameController::instance;
    if (gc) {
        for (eng::GameObject* n :
             {gc->notice_day_end.get(), gc->notice_feed_end.get(), gc->notice_blood_moon.get(),
              gc->notice_card_beyond.get(), gc->notice_one_die.get(), gc->notice_die.get()}) {
            if (!n || n->transform().child_count() == 0) continue;
            place_root(*n, cx, cy);
            eng::GameObject& body = n->transform().child(0)->game_object();
            const float bw = std::min(540.0f, u.width() - 2 * kMargin);
            set_width(body, bw);
            std::vector<eng::GameObject*> controls;
            for (eng::Transform* c : body.transform().children()) {
                eng::GameObject& o = c->game_object();
                if (o.get<Control>())
                    controls.push_back(&o);
                else if (auto* t = o.get<eng::TextLabel>())
                    t->box = {bw - 60, t->box.y > 0 ? t->box.y : 44};
            }
            if (controls.empty()) continue;
            const float n_c = static_cast<float>(controls.size());
            const float cw = std::min(230.0f, (bw - 30 - 20 * (n_c - 1)) / n_c);
            const float pitch = controls.size() > 1 ? std::max(250.0f * (bw / 540.0f), cw + 20) : 0;
            for (size_t i = 0; i < controls.size(); ++i) {
                resize_button(*controls[i], cw);
                move_local_x(controls[i], (static_cast<float>(i) - (n_c - 1) / 2) * pitch);
            }
        }
        if (gc->task_page && gc->task_page->transform().child_count() > 0) lay_out_book(u, cx, cy);
    }
}

// The book: the list beside the detail where the window is wide, the list above the detail where it is
// tall; shrunk as a whole when even that does not fit, with its controls made taller so that they stay big
// enough to press.
void ScreenLayout::lay_out_book(const Units& u, float cx, float cy) {
    GameController* gc = GameController::instance;
    place_root(*gc->task_page, cx, cy);
    eng::GameObject& body = gc->task_page->transform().child(0)->game_object();
    const bool stacked = portrait_;
    // Tall, the book is narrow enough that a phone shrinks it little, so its rows keep their height.
    const eng::Vec2 size = stacked ? eng::Vec2{500, 1230} : eng::Vec2{1180, 690};
    if (auto* r = body.get<eng::ScreenRect>()) r->size = size;
    if (auto* sp = body.get<eng::SpriteRenderer>()) sp->size = size;
    auto put = [&](const std::string& name, eng::Vec2 wide, eng::Vec2 tall) {
        for (eng::Transform* c : body.transform().children()) {
            eng::GameObject& o = c->game_object();
            if (o.name == name) {
                eng::Vec2 p = stacked ? tall : wide;
                o.transform().set_local_position({p.x, p.y, o.transform().local_position().z});
                return;
            }
            // The pages hold their list and detail panels.
            for (eng::Transform* cc : o.transform().children())
                if (cc->game_object().name == name) {
                    eng::Vec2 p = stacked ? tall : wide;
                    cc->set_local_position({p.x, p.y, cc->local_position().z});
                }
        }
    };
    put("Click_Show_Task", {-440, 305}, {-160, 582});
    put("Click_Show_Formula", {-230, 305}, {0, 582});
    put("Click_Task_Hide", {330, 305}, {175, 582});
    for (const auto& [name, wide_w, tall_w] :
         {std::tuple{"Click_Show_Task", 190.0f, 150.0f}, std::tuple{"Click_Show_Formula", 190.0f, 150.0f},
          std::tuple{"Click_Task_Hide", 140.0f, 120.0f}})
        if (eng::GameObject* t = child_named(body, name)) resize_button(*t, stacked ? tall_w : wide_w);
    const eng::Vec2 detail_size = stacked ? eng::Vec2{480, 540} : eng::Vec2{560, 570};
    for (const char* page : {"Task_Page", "Formula_Page"}) {
        put(std::string(page) + "_List", {-300, -30}, {0, 262});
        put(std::string(page) + "_Detail", {290, -30}, {0, -340});
        eng::GameObject* pg = child_named(body, page);
        eng::GameObject* detail = pg ? child_named(*pg, std::string(page) + "_Detail") : nullptr;
        if (!detail) continue;
        if (auto* r = detail->get<eng::ScreenRect>()) r->size = detail_size;
        if (auto* sp = detail->get<eng::SpriteRenderer>()) sp->size = detail_size;
        // The detail's texts wrap 30 units in from either side.
        for (eng::Transform* c : detail->transform().children())
            if (auto* t = c->game_object().get<eng::TextLabel>(); t && t->box.x > 0)
                t->box.x = detail_size.x - 60;
    }
    const float k = std::min({1.0f, (u.width() - 2 * kMargin) / size.x, (u.height() - 2 * kMargin) / size.y});
    if (auto* pop = body.get<FlagAnimation>()) pop->fit = k;
    if (TaskWindow* tw = TaskWindow::instance)
        tw->row_height = std::min(TaskWindow::kRowStep - 2, std::max(60.0f, kTouchTarget / k + 1));
    // Every control of the book at least a touch target high once shrunk.
    std::vector<eng::GameObject*> stack{&body};
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        for (eng::Transform* c : o->transform().children()) stack.push_back(&c->game_object());
        if (!o->get<Control>()) continue;
        auto* r = o->get<eng::ScreenRect>();
        if (!r) continue;
        auto [it, fresh] = book_heights_.try_emplace(o->name, r->size.y);
        const float h = std::max(it->second, kTouchTarget / k + 1);
        r->size.y = h;
        if (auto* sp = o->get<eng::SpriteRenderer>()) sp->size.y = h;
    }
}

void ScreenLayout::fit_strip(eng::Vec2 viewport) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    // A narrow window packs the strip's items around x = 0 in two rows, the first (nearest the board) holding
    // the later items, so the strip is narrow enough to show whole in the first view and its items can grow
    // before it is wider than the board; a wide one keeps the scene's own places in one row.
    struct Slot {
        eng::GameObject* obj;
        float* x;
        float* y;
        float home;
        float half_w;
    };
    std::vector<Slot> slots;
    for (eng::GameObject* root : scene().roots()) {
        if (auto* b = root->get<Buy_Btn>())
            slots.push_back({root, &b->base_x, &b->base_y, 0, 0});
        else if (auto* a = root->get<SellArea>())
            slots.push_back({root, &a->base_x, &a->base_y, 0, 0});
    }
    for (Slot& sl : slots) {
        auto [it, fresh] = strip_home_.try_emplace(sl.obj->name, *sl.x);
        sl.home = it->second;
        const auto* area = sl.obj->get<eng::Area>();
        sl.half_w = area ? area->size().x / 2 : kStripHalfWidth;
    }
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.home < b.home; });
    const size_t upper = portrait_ && slots.size() > 3 ? (slots.size() + 1) / 2 : 0;
    const float row_pitch = 2 * kStripBaseHalfHeight + kStripGap;
    float half = 0;
    auto lay_row = [&](size_t from, size_t to, float y) {
        float total = 0;
        for (size_t i = from; i < to; ++i) total += 2 * slots[i].half_w;
        total += kStripGap * static_cast<float>(to > from ? to - from - 1 : 0);
        float x = -total / 2;
        for (size_t i = from; i < to; ++i) {
            Slot& sl = slots[i];
            *sl.x = portrait_ ? x + sl.half_w : sl.home;
            *sl.y = y;
            x += 2 * sl.half_w + kStripGap;
            half = std::max(half, std::abs(*sl.x) + sl.half_w);
        }
    };
    lay_row(0, upper, row_pitch);
    lay_row(upper, slots.size(), 0);
    if (!slots.empty()) gc->strip_half_width = half;
    gc->strip_upper_rows = upper > 0 ? row_pitch : 0;
    // The strip grows until its buttons are big enough to press in the first view; growing widens the
    // board's extent, which moves the first view out, so settle it in a few rounds.
    const float px_per_unit = eng::screen_density();
    float k = 1;
    for (int round = 0; round < 8; ++round) {
        gc->strip_scale = k;
        const float first = first_view_size(*gc, board_view_, viewport);
        const float ppu = first > 0 ? viewport.y / (2 * first) : 0;
        if (ppu <= 0) break;
        const float need = kTouchTarget * px_per_unit / (2 * kStripBaseHalfHeight * ppu) * 1.04f;
        k = std::max(1.0f, need);
    }
    gc->strip_scale = k;
    // Upright the strip has a second row above the first: a dragged card must reach its buttons too.
    gc->strip_reach = std::max(2.2f, strip_lift(*gc) + gc->strip_upper_rows * k);
}

void centre_camera_on_board(eng::Camera& cam, const GameController& gc, eng::ScreenBox view) {
    const WorldBox b = board_extent(gc);
    const eng::Vec2 vp = cam.viewport();
    const float per_px = vp.y > 0 ? 2 * cam.ortho_size / vp.y : 0;
    // The board view's centre lies off the window's centre when the bands differ in height.
    const float off_x = (view.x + view.w / 2 - vp.x / 2) * per_px;
    const float off_y = -(view.y + view.h / 2 - vp.y / 2) * per_px;
    cam.transform().set_position({(b.min_x + b.max_x) / 2 - off_x, (b.min_y + b.max_y) / 2 - off_y, -50});
}

void ScreenLayout::keep_cards_clear() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    if (!seeded_) {
        seeded_ = true;
        for (const eng::Ref<Card>& r : gc->all_card_list)
            if (Card* c = r.get(); c && !c->layout_watch && &c->scene() == &scene()) watch(*c);
    }
    eng::Camera* cam = scene().main_camera();
    // Cards stay inside the board's extent: while no band meets it on screen (the widest zoom-out always
    // keeps it clear), no card can be under one.
    bool reachable_band = false;
    float per_px = 0;
    if (cam && !bands_.empty()) {
        per_px = cam->viewport().y > 0 ? 2 * cam->ortho_size / cam->viewport().y : 0;
        const WorldBox b = board_extent(*gc);
        const eng::ScreenBox board = world_box_on_screen(
            *cam, {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2, 0}, {b.width(), b.height()});
        for (const eng::ScreenBox& band : bands_) reachable_band |= band.overlaps(board);
    }
    // A card counts as come to rest when it has not moved since its last look, a few frames ago (a frame
    // may run no physics step); only the cards that may have moved since they were last found at rest are
    // looked at, which keeps the cost per frame small on a full board. While no band can reach the board
    // only the cards gone from it leave the watch: the others wait for a band to reach them.
    std::vector<eng::Ref<Card>>& slice = watched_[++rest_round_ % kRestSlices];
    size_t kept = 0;
    for (size_t i = 0; i < slice.size(); ++i) {
        Card* c = slice[i].get();
        if (!c) continue;
        const bool keep = reachable_band ? keep_clear(*c, *gc, *cam, per_px)
                                         : c->listed && !c->game_object().destroy_pending();
        if (keep) {
            if (kept != i) slice[kept] = std::move(slice[i]);
            ++kept;
        } else {
            c->layout_watch = false;
        }
    }
    slice.resize(kept);
    if (!reachable_band) return;
    // Packs too, every frame (there are few): a tap on a pack under the book button would open the book.
    for (CardArray* pack : CardArray::live()) {
        eng::GameObject* root = &pack->game_object();
        if (&pack->scene() != &scene() || root->transform().parent() || root->destroy_pending() ||
            pack->pressed())
            continue;
        const eng::Vec3 p = root->transform().position();
        if (!pack->layout_rest.came_to_rest(p)) continue;
        const auto* area = root->get<eng::Area>();
        const eng::Vec3 k = root->transform().lossy_scale();
        const eng::Vec2 size =
            area ? eng::Vec2{area->size().x * k.x, area->size().y * k.y} : eng::Vec2{kCardWidth, kCardHeight};
        const float dy_px = out_of_bands(world_box_on_screen(*cam, p, size));
        if (dy_px == 0) continue;
        const float y = std::clamp(p.y - dy_px * per_px, gc->min_y, gc->max_y);
        if (y != p.y) {
            root->transform().set_position({p.x, y, p.z});
            pack->layout_rest.seen = root->transform().position();
        }
    }
}

void ScreenLayout::watch(Card& c) {
    c.layout_watch = true;
    watched_[next_slice_++ % kRestSlices].emplace_back(&c);
}

size_t ScreenLayout::watched_cards() const {
    size_t n = 0;
    for (const auto& slice : watched_) n += slice.size();
    return n;
}

void GameController::watch_for_layout(Card& cd) {
    ScreenLayout* layout = ScreenLayout::instance;
    // A layout of another scene (one being built or left) does not look after this board.
    if (layout && !cd.layout_watch && &layout->scene() == &cd.scene()) layout->watch(cd);
}

// Moves a root card that has come to rest under a band out from under it; false once the card needs no more
// looks until it moves: found at rest and sure to be woken by a move, or no longer on the board.
bool ScreenLayout::keep_clear(Card& c, const GameController& gc, const eng::Camera& cam, float per_px) {
    if (!c.listed || c.game_object().destroy_pending()) return false;
    // A card in a stack moves with its root, and leaving the stack changes its parent, which wakes it.
    if (c.parent_card()) return !c.resting_until_moved();
    if (c.isClick || c.is_dragging) {
        c.layout_rest.crowded = false;
        return true;
    }
    const eng::Vec3 p = c.transform().position();
    if (!c.layout_rest.came_to_rest(p)) return c.layout_rest.moving || !c.resting_until_moved();
    // The stack's box on screen: the root and every card above it.
    eng::ScreenBox box = world_box_on_screen(cam, p, {kCardWidth, kCardHeight});
    for (auto& above : c.cards) {
        if (!above || above.get() == &c) continue;
        eng::ScreenBox b = world_box_on_screen(cam, above->transform().position(), {kCardWidth, kCardHeight});
        const float x0 = std::min(box.x, b.x), y0 = std::min(box.y, b.y);
        const float x1 = std::max(box.x + box.w, b.x + b.w), y1 = std::max(box.y + box.h, b.y + b.h);
        box = {x0, y0, x1 - x0, y1 - y0};
    }
    const float dy_px = out_of_bands(box);
    if (dy_px == 0) {
        c.layout_rest.crowded = false;
        return true;
    }
    // Put over others the last time, it was pushed back: moved again it would go on so for as long as the
    // view stays there.
    if (c.layout_rest.crowded) return true;
    const float n = static_cast<float>(c.cards.size());
    float y = p.y - dy_px * per_px;  // screen y grows downward
    y = std::clamp(y, gc.min_y + 0.3f * (n - 1), gc.max_y);
    bool clear = false;
    y = clear_spot(c, y, dy_px > 0 ? -1.0f : 1.0f, cam, clear);
    c.layout_rest.crowded = !clear;
    if (y != p.y) {
        c.transform().set_position({p.x, y, p.z});
        c.layout_rest.seen = c.transform().position();
    }
    return true;
}

// Where along its column, from `y` on away from the band (`dir` in world y), a stack taken out from under a
// band lies over no other card or pack: dropped onto others it would be pushed straight back under the band.
// The first such spot still in the board's view and bounds; on a board full there, the one it overlaps
// fewest at (`clear` says which).
float ScreenLayout::clear_spot(const Card& c, float y, float dir, const eng::Camera& cam, bool& clear) {
    GameController& gc = *GameController::instance;
    const eng::Vec3 p = c.transform().position();
    // The stack's world box, relative to its root.
    float lo_x = -kCardWidth / 2, hi_x = kCardWidth / 2, lo_y = -kCardHeight / 2, hi_y = kCardHeight / 2;
    for (const auto& above : c.cards) {
        if (!above || above.get() == &c) continue;
        const eng::Vec3 q = above->transform().position() - p;
        lo_x = std::min(lo_x, q.x - kCardWidth / 2);
        hi_x = std::max(hi_x, q.x + kCardWidth / 2);
        lo_y = std::min(lo_y, q.y - kCardHeight / 2);
        hi_y = std::max(hi_y, q.y + kCardHeight / 2);
    }
    const eng::Vec2 half{(hi_x - lo_x) / 2, (hi_y - lo_y) / 2};
    const float mid_x = p.x + (lo_x + hi_x) / 2, mid_dy = (lo_y + hi_y) / 2;
    const float floor = gc.min_y + 0.3f * static_cast<float>(std::max<size_t>(c.cards.size(), 1) - 1);
    constexpr float kStep = kCardHeight / 4;
    constexpr int kTries = 40;
    float best = y;
    size_t fewest = ~size_t{0};
    clear = false;
    for (int k = 0; k < kTries; ++k) {
        const float at = y + dir * kStep * static_cast<float>(k);
        if (at < floor || at > gc.max_y) break;
        if (k > 0 &&
            out_of_bands(world_box_on_screen(cam, {mid_x, at + mid_dy, 0}, {2 * half.x, 2 * half.y})) != 0)
            break;  // across the view to the other band
        scene().physics().areas_in({mid_x, at + mid_dy}, half, near_);
        size_t others = 0;
        for (eng::Area* a : near_) {
            const eng::GameObject& o = a->game_object();
            if (o.tag != "Card" && o.tag != "Fog" && o.tag != "CardArray") continue;
            const bool own = std::any_of(c.cards.begin(), c.cards.end(), [&](const eng::Ref<Card>& m) {
                return m && &m->game_object() == &o;
            });
            if (!own) ++others;
        }
        if (others == 0) {
            clear = true;
            return at;
        }
        if (others < fewest) {
            fewest = others;
            best = at;
        }
    }
    return best;
}

// How far (window pixels, y down) a box on screen must move to leave every band it lies under: up from a
// band below the window's middle, down from one above it; 0 when it lies under none.
float ScreenLayout::out_of_bands(const eng::ScreenBox& box) const {
    const float mid = viewport_.y / 2;
    float dy_px = 0;
    for (const eng::ScreenBox& band : bands_) {
        if (!band.overlaps(box)) continue;
        const bool below_middle = band.y + band.h / 2 > mid;
        dy_px = below_middle ? (band.y - 2) - (box.y + box.h) : (band.y + band.h + 2) - box.y;
    }
    return dy_px;
}

std::vector<ScreenControl> screen_controls(eng::Scene& scene) {
    std::vector<ScreenControl> out;
    eng::Camera* cam = scene.main_camera();
    if (!cam) return out;
    const eng::Vec2 vp = cam->viewport();
    for (eng::GameObject* root : scene.roots()) collect_controls(scene, *root, vp, out);
    auto world = [&](eng::GameObject& obj, const std::string& name, bool pressable) {
        const auto* area = obj.get<eng::Area>();
        const eng::Vec3 k = obj.transform().lossy_scale();
        const eng::Vec2 size = area ? eng::Vec2{area->size().x * k.x, area->size().y * k.y} : eng::Vec2{1, 1};
        eng::ScreenBox box = world_box_on_screen(*cam, obj.transform().position(), size);
        out.push_back({name, box, reachable(scene, obj, box, vp, pressable)});
    };
    for (eng::GameObject* root : scene.roots()) {
        if (root->destroy_pending()) continue;
        if (root->get<Buy_Btn>())
            world(*root, root->name, true);
        else if (root->get<SellArea>())
            world(*root, root->name, false);  // a place to drop, not to press
    }
    // The tip strip and the task banner only show, so a press goes through them; they still must not hide
    // anything.
    for (const char* name : {"Tip_Strip", "Task_Banner"})
        if (eng::GameObject* o = scene.find(name); o && o->active_in_hierarchy()) {
            eng::ScreenBox box = eng::screen_box(*o, vp);
            out.push_back({name, box, reachable(scene, *o, box, vp, false)});
        }
    // The badge lies on its button: only something over the button hides it.
    if (eng::GameObject* o = scene.find("Task_Badge"); o && o->active_in_hierarchy()) {
        eng::ScreenBox box = eng::screen_box(*o, vp);
        eng::GameObject* holder = o->transform().parent() ? &o->transform().parent()->game_object() : o;
        out.push_back({"Task_Badge", box, reachable(scene, *holder, box, vp, false)});
    }
    // The book's rows in view, one entry each.
    std::vector<eng::GameObject*> stack;
    for (eng::GameObject* root : scene.roots()) stack.push_back(root);
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        if (!o->active_in_hierarchy() || o->destroy_pending()) continue;
        for (eng::Transform* c : o->transform().children()) stack.push_back(&c->game_object());
        const auto* row = o->get<FormulaItem>();
        if (!row || !row->drawn || !o->get<eng::ScreenRect>()) continue;
        eng::ScreenBox box = eng::screen_box(*o, vp);
        out.push_back(
            {(row->is_task ? "Task_Row_" : "Idea_Row_") + row->id, box, reachable(scene, *o, box, vp, true)});
    }
    for (const char* name : {"Day_Chip", "Food_Text_Chip", "Storage_Text_Chip", "Coin_Text_Chip"})
        if (eng::GameObject* chip = scene.find(name); chip && chip->active_in_hierarchy()) {
            eng::ScreenBox box = eng::screen_box(*chip, vp);
            out.push_back({name, box, reachable(scene, *chip, box, vp, false)});
        }
    return out;
}

}  // namespace fog
