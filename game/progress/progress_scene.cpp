/*
 * Builds the book, the shop strip, the sell area and their screen buttons in code, and registers
 * the templates from which packs, advert notes and book rows are made later. The fixed objects are
 * wired up as they are built: the controller, the task window and the scrollers receive references
 * to the parts they work with. Most fixed labels start empty and carry a text key that is looked
 * up when they start. Click handlers hold a reference to their target and test it at the time of
 * the click.
 */
#include "game/progress/progress_scene.h"

#include <algorithm>
#include <map>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/progress/ad.h"
#include "game/progress/ad_text.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/formula_item.h"
#include "game/progress/list_scroll.h"
#include "game/progress/local_text.h"
#include "game/progress/task_window.h"
#include "game/ui/object_builders.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

// Pictures of the packs by shop flag; the scene file names none. Unknown flags get the gift.
const std::map<std::string, std::string> kPackPictures = {
    {"1", "emoji:1F9FA"}, {"2", "emoji:1F5FA"}, {"3", "emoji:26FA"}, {"4", "emoji:2694"}};
constexpr const char* kStarterPicture = "emoji:1F381";
// The starter pack's name label; the text table has no key for it.
constexpr const char* kStarterName = "Starter Pack";
// Where the starter pack settles after it is made at the origin: the middle of the smallest board.
constexpr eng::Vec3 kStarterSpawn{0, -1, 0};

constexpr eng::Vec2 kPackSize{1.2f, 1.55f};
// The height of 1.3 here and in kSellSize is twice kStripHalfHeight in local_text.cpp, which
// strip_lift uses to keep the strip off the board's top row. Change them together.
constexpr eng::Vec2 kShopSize{1.5f, 1.3f};
constexpr eng::Vec2 kSellSize{1.7f, 1.3f};
// Behind the cards, which sit at z = 0.1 y on the board.
constexpr float kStripZ = 1.0f;

const eng::Color kPackColor{0.56f, 0.37f, 0.22f, 1};
const eng::Color kShopColor{0.86f, 0.74f, 0.49f, 1};
const eng::Color kDarkText{0.16f, 0.12f, 0.07f, 1};
const eng::Color kSellColor{0.78f, 0.32f, 0.24f, 1};

std::string pack_picture(const std::string& flag) {
    auto it = kPackPictures.find(flag);
    return it == kPackPictures.end() ? kStarterPicture : it->second;
}

using build::child;
using build::sprite;

eng::TextLabel& text(eng::GameObject& obj, float size, eng::Color color, bool bold, eng::Vec2 box = {0, 0}) {
    auto& t = obj.add<eng::TextLabel>();
    t.size = size;
    t.color = color;
    t.bold = bold;
    t.box = box;
    return t;
}

// Stores only the key; LocalText::start does the lookup, so the label stays empty until then, and
// stays so if there is no controller.
void local_text(eng::TextLabel& label, const std::string& key) {
    label.game_object().add<LocalText>().key = key;
}

// --- packs ---

eng::GameObject& build_pack(eng::Scene& scene, const std::string& name, bool is_new,
                            const SceneValues& values) {
    eng::GameObject& root = scene.create(name);
    root.tag = "CardArray";
    root.layer = "CardArray";
    sprite(root, "shape:round", kPackSize, kPackColor);
    auto& area = root.add<eng::Area>();
    area.set_size(kPackSize);
    area.set_settles(true);  // pushed off cards; a push that gets nowhere on a full board rests
    root.add<eng::Body>();
    root.add<eng::AudioSource>();
    auto& pack = root.add<CardArray>();
    pack.is_new = is_new;

    // The children step forward in z, from -0.001 for the band to -0.003 for the texts, so that
    // each lies in front of the pack's own sprite. The band's centre is at 0.775 - 0.2 = 0.575,
    // which leaves 0.05 between its upper edge and the top of the pack.
    eng::GameObject& band = child(scene, "Band", root, {0, kPackSize.y / 2 - 0.2f, -0.001f});
    sprite(band, "shape:rect", {kPackSize.x, 0.3f}, {0.36f, 0.22f, 0.12f, 1});
    eng::GameObject& icon = child(scene, "Icon", root, {0, 0, -0.002f});
    pack.array_icon = &sprite(icon, is_new ? kStarterPicture : "", {0.7f, 0.7f}, {1, 1, 1, 1});
    eng::GameObject& title = child(scene, "Name", root, {0, kPackSize.y / 2 - 0.2f, -0.003f});
    pack.text = &text(title, 0.14f, {1, 1, 1, 1}, true, {kPackSize.x - 0.1f, 0.28f});
    eng::GameObject& count = child(scene, "Num", root, {0, -kPackSize.y / 2 + 0.22f, -0.003f});
    pack.num_text = &text(count, 0.22f, {1, 0.93f, 0.7f, 1}, true);
    // Only the starter pack gets its contents here. Any other pack leaves this function with an
    // empty picture and without an id list, name or number, and is not ready to show until those
    // are set.
    if (is_new) {
        pack.id_list = values.starter_pack;
        pack.spawn_pos = kStarterSpawn;
        pack.text->set_text(kStarterName);
        // Counted from the same list that fills the pack, so the label and the contents agree at
        // the start.
        pack.num_text->set_text(std::to_string(values.starter_pack.size()));
    }
    return root;
}

// --- the advert-not-ready note (a screen object: it is always made at a screen control) ---

eng::GameObject& build_ad_note(eng::Scene& scene) {
    // Looked up each time a note is made, so the text is that of the current controller; without
    // one the note is made with an empty text.
    GameController* gc = GameController::instance;
    eng::GameObject& root =
        ui::panel(scene, "AdPre", nullptr, {0.5f, 0.5f}, {0, 0, 0}, {330, 40}, {0.08f, 0.07f, 0.06f, 0.9f});
    ui::label(scene, "AdPre_Text", &root.transform(), {0, 0, 0}, gc ? gc->Get("ui_ad_not_ready") : "", 18,
              ui::Style::text);
    root.add<AdText>();
    return root;
}

// --- book rows ---

eng::GameObject& build_row(eng::Scene& scene, const std::string& name) {
    // Made without a parent: whoever makes a row has to put it under a list's container, or
    // scroller_of finds no scroller for its drags.
    eng::GameObject& row = ui::node(scene, name, nullptr, {0.5f, 0.5f}, {0, 0, 0}, {440, 60});
    auto& paint = row.add<eng::SpriteRenderer>();
    paint.picture = "shape:frame";
    paint.size = {440, 60};
    paint.color = {0, 0, 0, 1};
    row.add<FormulaItem>();
    // The order of the next three children is fixed: FormulaItem finds the label, the highlight
    // and the marker by the indices 0, 1 and 2. A further child has to be added after them.
    ui::label(scene, name + "_Label", &row.transform(), {0, 0, 0}, "", 22, {1, 1, 1, 1},
              eng::TextAlign::Center, {400, 40});
    eng::GameObject& glow = ui::panel(scene, name + "_Highlight", &row.transform(), {0.5f, 0.5f}, {0, 0, 0},
                                      {436, 56}, {1, 0.85f, 0.4f, 0.25f});
    // Hidden to match the black paint above: a new row is unselected until a click turns both on.
    glow.set_active(false);
    // The marker's right edge is at 190 + 17 = 207, inside the row's half width of 220.
    eng::GameObject& marker =
        ui::node(scene, name + "_Marker", &row.transform(), {0.5f, 0.5f}, {190, 0, 0}, {34, 34});
    sprite(marker, "emoji:2757", {34, 34}, {1, 1, 1, 1});
    marker.set_active(false);
    return row;
}

// --- the shop strip and the sell area ---

void build_shop(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    // The flag ties a button to its data: flag "2" names the object Buy_Btn_2, picks the picture
    // and gives the text key pack_2_name.
    for (const auto& b : values.shop_buttons) {
        eng::GameObject& root = scene.create("Buy_Btn_" + b.flag);
        root.layer = "Buy";
        root.transform().set_position({b.x, gc.max_y + b.y_above, kStripZ});
        sprite(root, "shape:round", kShopSize, kShopColor);
        root.add<eng::Area>().set_size(kShopSize);
        auto& btn = root.add<Buy_Btn>();
        btn.flag = b.flag;
        btn.cost_value = b.cost_value;
        btn.y_above = b.y_above;
        btn.base_x = b.x;
        // The strip shares one height, the largest y_above among the shop buttons and the sell
        // area; strip_lift(gc) reads it. With 1.2 and 1.5 it becomes 1.5, and as a maximum it does
        // not depend on the order of building.
        gc.strip_y_above = std::max(gc.strip_y_above, b.y_above);
        btn.array_icon = pack_picture(b.flag);

        eng::GameObject& icon = child(scene, "Icon", root, {-0.35f, -0.05f, -0.002f});
        sprite(icon, btn.array_icon, {0.55f, 0.55f}, {1, 1, 1, 1});
        eng::GameObject& title = child(scene, "Name", root, {0, kShopSize.y / 2 - 0.2f, -0.002f});
        local_text(text(title, 0.13f, kDarkText, true, {kShopSize.x - 0.1f, 0.26f}),
                   "pack_" + b.flag + "_name");
        eng::GameObject& coin = child(scene, "Coin", root, {0.12f, -0.1f, -0.002f});
        sprite(coin, "emoji:1FA99", {0.3f, 0.3f}, {1, 1, 1, 1});
        eng::GameObject& cost = child(scene, "Cost", root, {0.3f, -0.1f, -0.002f});
        btn.cost_text = &text(cost, 0.24f, kDarkText, true);
        // The coin ends at 0.12 + 0.15 = 0.27 and the price sits at 0.3, so left alignment lets a
        // longer number grow away from the coin.
        btn.cost_text->align = eng::TextAlign::Left;
        eng::GameObject& frame = child(scene, "Frame", root, {0, 0, -0.003f});
        // Stands 0.06 out from the button on each side and starts hidden; the button keeps both
        // the sprite and its object.
        btn.frame_sp = &sprite(frame, "shape:frame", {kShopSize.x + 0.12f, kShopSize.y + 0.12f},
                               eng::Color::rgb255(200, 200, 200));
        btn.frame = &frame;
        frame.set_active(false);
    }
}

void build_sell_area(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    eng::GameObject& root = scene.create("Sell_Area");
    root.layer = "Sell";
    // Only a first place: SellArea::update moves the area to the height from strip_lift, which
    // also takes in the strip's scale.
    root.transform().set_position({values.sell_area.x, gc.max_y + values.sell_area.y_above, kStripZ});
    sprite(root, "shape:round", kSellSize, {kSellColor.r, kSellColor.g, kSellColor.b, 0.35f});
    root.add<eng::Area>().set_size(kSellSize);
    auto& area = root.add<SellArea>();
    area.y_above = values.sell_area.y_above;
    // base_y stays at 0, which keeps the area on the strip's first row.
    area.base_x = values.sell_area.x;
    gc.strip_y_above = std::max(gc.strip_y_above, values.sell_area.y_above);
    eng::GameObject& border = child(scene, "Border", root, {0, 0, -0.001f});
    sprite(border, "shape:frame", {kSellSize.x, kSellSize.y}, kSellColor);
    eng::GameObject& glow = child(scene, "Glow", root, {0, 0, -0.0015f});
    // Reaches 0.07 beyond the border on each side, so it shows around it when lit.
    sprite(glow, "shape:frame", {kSellSize.x + 0.14f, kSellSize.y + 0.14f}, {1, 0.85f, 0.3f, 1});
    glow.set_active(false);
    // SellArea::update switches this object to match the controller's isClick; without the
    // reference it would stay hidden.
    area.glow = &glow;
    eng::GameObject& icon = child(scene, "Icon", root, {0, 0.12f, -0.002f});
    sprite(icon, "emoji:1F4B0", {0.55f, 0.55f}, {1, 1, 1, 1});
    eng::GameObject& label = child(scene, "Label", root, {0, -0.42f, -0.002f});
    local_text(text(label, 0.2f, {1, 1, 1, 1}, true), "ui_sell");
}

// --- screen controls ---

void build_free_coin(eng::Scene& scene) {
    eng::GameObject& btn =
        ui::button(scene, "Ad_Coin", nullptr, {1, 0}, {-300, 50, 0}, {240, 56}, "", nullptr);
    // The button is made without a handler because the handler needs the Ad component, which can
    // only be added once the button exists.
    eng::Ref<Ad> ad(&btn.add<Ad>());
    btn.get<Control>()->on_click = [ad] {
        if (ad) ad->Click();
    };
    local_text(ui::label(scene, "Ad_Coin_Text", &btn.transform(), {0, 0, 0}, "", 19, ui::Style::button_text),
               "ui_free_coin");
}

void build_task_button(eng::Scene& scene, GameController& gc) {
    // The jump animation belongs to the holder and the click to its child, so the button moves
    // along with the holder.
    eng::GameObject& holder = ui::node(scene, "Task_Btn", nullptr, {1, 0}, {-90, 50, 0}, {140, 56});
    auto& anim = holder.add<eng::Animator>();
    auto& jump = holder.add<FlagAnimation>();
    jump.mode = FlagAnimation::Mode::Jump;
    jump.animator = &anim;
    eng::Ref<GameController> g(&gc);
    eng::GameObject& btn = ui::button(scene, "Click_Task_Show", &holder.transform(), {0.5f, 0.5f}, {0, 0, 0},
                                      {140, 56}, "", [g] {
                                          if (g) g->Click_Task_Show();
                                      });
    local_text(
        ui::label(scene, "Click_Task_Show_Text", &btn.transform(), {0, 0, 0}, "", 22, ui::Style::button_text),
        "ui_book");
    gc.task_btn_anim = &anim;
    // Hides the child button too, so the book cannot be opened from here until the holder is
    // activated.
    holder.set_active(false);
}

// A button with a translated label whose letter size follows the height: 58 high gives 58 * 0.42 =
// 24.36.
eng::GameObject& tab(eng::Scene& scene, const std::string& name, eng::GameObject& parent, eng::Vec3 pos,
                     eng::Vec2 size, const std::string& key, std::function<void()> on_click) {
    eng::GameObject& btn =
        ui::button(scene, name, &parent.transform(), {0.5f, 0.5f}, pos, size, "", std::move(on_click));
    local_text(ui::label(scene, name + "_Text", &btn.transform(), {0, 0, 0}, "", size.y * 0.42f,
                         ui::Style::button_text),
               key);
    return btn;
}

// The default width of 500 leaves 30 free on each side of the 560 wide detail panel.
eng::TextLabel& panel_text(eng::Scene& scene, const std::string& name, eng::GameObject& parent, eng::Vec3 pos,
                           float size, eng::Color color, eng::Vec2 box = {500, 0}) {
    return ui::label(scene, name, &parent.transform(), pos, "", size, color, eng::TextAlign::Center, box);
}

// One page: a list of rows on the left (a viewport 560 high, eight rows), the detail panel on the right.
// Returns the page; item is the hidden row template, the first child of the list's container.
eng::GameObject& build_page(eng::Scene& scene, const std::string& name, eng::GameObject& body,
                            const std::string& row_template, eng::Ref<eng::GameObject>& item,
                            eng::GameObject*& detail) {
    eng::GameObject& page = ui::node(scene, name, &body.transform(), {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    eng::GameObject& list =
        ui::panel(scene, name + "_List", &page.transform(), {0.5f, 0.5f}, {-300, -30, 0},
                  {480, 2 * TaskWindow::kListHalfHeight + 10}, {0.07f, 0.06f, 0.05f, 0.9f});
    eng::GameObject& content =
        ui::node(scene, name + "_Content", &list.transform(), {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    // Sits on the list panel, the parent of the rows' container, because that is where FormulaItem
    // looks for it.
    auto& scroll = list.add<ListScroll>();
    scroll.content = &content;
    // The thumb is 60 high, so its centre travels 60 less than the view: 560 - 60 = 500, and its
    // ends stay within the view.
    scroll.track = 2 * TaskWindow::kListHalfHeight - 60;
    eng::GameObject& thumb = ui::panel(scene, name + "_Scroll_Thumb", &list.transform(), {0.5f, 0.5f},
                                       {232, 0, -0.5f}, {8, 60}, {0.86f, 0.74f, 0.49f, 0.9f});
    scroll.thumb = &thumb;
    eng::GameObject& row = build_row(scene, row_template);
    // ListScroll counts this hidden row among the children, and its limits allow for one child
    // that takes no room: 11 children scroll as 10 rows, 700 - 560 = 140. Taking the template out
    // of the container would leave the range one row short.
    row.transform().set_parent(&content.transform(), false);
    row.set_active(false);
    item = &row;
    detail = &ui::panel(scene, name + "_Detail", &page.transform(), {0.5f, 0.5f}, {290, -30, 0}, {560, 570},
                        {0.2f, 0.18f, 0.16f, 0.9f});
    return page;
}

void build_task_window(eng::Scene& scene, GameController& gc) {
    // The sheet is invisible at alpha 0 and reaches 2000 from the centre each way, far past the
    // 1180 by 690 body.
    eng::GameObject& root = ui::node(scene, "Task_Window", nullptr, {0.5f, 0.5f}, {0, 0, 0}, {4000, 4000});
    sprite(root, "shape:rect", {4000, 4000}, {0, 0, 0, 0});
    root.add<eng::Animator>();
    auto& w = root.add<TaskWindow>();

    eng::Color solid = ui::Style::panel;
    solid.a = 1;  // nothing of the board may ghost through the book's text
    eng::GameObject& body =
        ui::panel(scene, "Task_Window_Body", &root.transform(), {0.5f, 0.5f}, {0, 0, 0}, {1180, 690}, solid);
    auto& body_anim = body.add<eng::Animator>();
    auto& pop = body.add<FlagAnimation>();
    pop.mode = FlagAnimation::Mode::Show;
    pop.animator = &body_anim;
    // With zero width and height the body cannot be seen even while the root is active, until
    // something raises its scale.
    body.transform().set_local_scale({0, 0, 1});
    w.body_anim = &body_anim;

    // build_page sets this before it returns, so the lines after the call may dereference it
    // unchecked.
    eng::GameObject* task_detail = nullptr;
    eng::GameObject& task_page =
        build_page(scene, "Task_Page", body, w.task_row_template, w.task_item, task_detail);
    w.task_page = &task_page;
    w.task_name = &panel_text(scene, "Task_Name", *task_detail, {0, 220, 0}, 30, ui::Style::text);
    w.task_desc = &panel_text(scene, "Task_Desc", *task_detail, {0, 110, 0}, 21, ui::Style::text, {500, 130});
    w.task_reward = &panel_text(scene, "Task_Reward", *task_detail, {0, 0, 0}, 22, {1, 0.85f, 0.45f, 1});
    // Shared by the handlers of both pages and both tabs; each lambda keeps its own copy.
    eng::Ref<TaskWindow> self(&w);
    w.get_btn = &tab(scene, "Click_Get_Rewards", *task_detail, {0, -200, 0}, {220, 58}, "ui_claim", [self] {
        if (self) self->Click_Get_Rewards();
    });
    // The tick has the same place as the claim button, so the two should not be active together;
    // both start hidden.
    eng::GameObject& tick =
        ui::node(scene, "Tick", &task_detail->transform(), {0.5f, 0.5f}, {0, -200, 0}, {64, 64});
    sprite(tick, "emoji:2705", {64, 64}, {1, 1, 1, 1});
    w.tick = &tick;
    w.get_btn->set_active(false);
    tick.set_active(false);

    eng::GameObject* formula_detail = nullptr;
    eng::GameObject& formula_page =
        build_page(scene, "Formula_Page", body, w.formula_row_template, w.formula_item, formula_detail);
    w.formula_page = &formula_page;
    eng::GameObject& icon =
        ui::node(scene, "Formula_Icon", &formula_detail->transform(), {0.5f, 0.5f}, {0, 190, 0}, {120, 120});
    w.formula_icon = &sprite(icon, "", {120, 120}, {1, 1, 1, 1});
    w.formula_name = &panel_text(scene, "Formula_Name", *formula_detail, {0, 95, 0}, 30, ui::Style::text);
    w.formula_desc =
        &panel_text(scene, "Formula_Desc", *formula_detail, {0, 25, 0}, 21, ui::Style::text, {500, 100});
    w.formula_text = &panel_text(scene, "Formula_Text", *formula_detail, {0, -80, 0}, 21,
                                 {1, 0.85f, 0.45f, 1}, {500, 110});
    w.ad_btn = &tab(scene, "Click_Ad_Unlock", *formula_detail, {0, -210, 0}, {300, 58}, "ui_reveal", [self] {
        if (self) self->Click_Ad_Unlock();
    });
    // Both pages lie at the same spot in the body, so one has to be off; the tasks page is left on
    // at the start.
    formula_page.set_active(false);

    // Made after the pages so that they lie on top of any row scrolled out of the list.
    tab(scene, "Click_Show_Task", body, {-440, 305, 0}, {190, 58}, "ui_tab_tasks", [self] {
        if (self) self->Click_Show_Task();
    });
    // The first tab spans -535 to -345 and this one -325 to -135, a gap of 20.
    tab(scene, "Click_Show_Formula", body, {-230, 305, 0}, {190, 58}, "ui_tab_ideas", [self] {
        if (self) self->Click_Show_Formula();
    });
    eng::Ref<GameController> g(&gc);
    // Clear of the speed and pause controls in the screen's top right corner.
    tab(scene, "Click_Task_Hide", body, {330, 305, 0}, {140, 58}, "ui_close", [g] {
        if (g) g->Click_Task_Hide();
    });

    // Here task_page is the whole window, while the window's own task_page is just the page with
    // the tasks.
    gc.task_page = &root;
    root.set_active(false);
}

}  // namespace

void build_progress_scene(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    // The pack templates keep this pointer and run after this function has returned, so the caller
    // must keep values alive and in place for as long as the scene can make packs.
    const SceneValues* v = &values;
    // The names of this template and of the advert note come from the controller's fields, which
    // therefore have to be set before this call.
    scene.add_template(gc.cardArray_new, [v](eng::Scene& s) -> eng::GameObject& {
        return build_pack(s, "CardArrayNew", true, *v);
    });
    scene.add_template("CardArray", [v](eng::Scene& s) -> eng::GameObject& {
        return build_pack(s, "CardArray", false, *v);
    });
    scene.add_template(gc.ad_Pre, [](eng::Scene& s) -> eng::GameObject& { return build_ad_note(s); });
    scene.add_template("TaskItem",
                       [](eng::Scene& s) -> eng::GameObject& { return build_row(s, "TaskItem"); });
    // Both kinds of row share build_row, which leaves is_task at its default of true. Code that
    // makes idea rows has to clear it, or a click would run Click_Task with an idea id.
    scene.add_template("FormulaItem",
                       [](eng::Scene& s) -> eng::GameObject& { return build_row(s, "FormulaItem"); });

    // The strip's first positions are taken from gc.max_y, so the board's size has to be known by
    // now.
    build_shop(scene, gc, values);
    build_sell_area(scene, gc, values);
    build_free_coin(scene);
    build_task_button(scene, gc);
    build_task_window(scene, gc);
}

}  // namespace fog
