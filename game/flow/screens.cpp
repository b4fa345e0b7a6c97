#include "game/flow/screens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render/screen.h"
#include "game/board/card_template.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/app_events.h"
#include "game/flow/camera_controller.h"
#include "game/flow/screen_layout.h"
#include "game/flow/settings_screen.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/local_text.h"
#include "game/progress/progress_lookup.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

// The pause and speed controls sit in the corner that the open task window's tabs cover, and are made after
// it, so they would take the presses meant for its close control: they step aside while it is open.
class CornerControls : public eng::Behaviour {
  public:
    void update(float) override {
        GameController* gc = GameController::instance;
        bool free = !(gc && gc->task_page && gc->task_page->active_self());
        for (eng::Transform* c : transform().children())
            if (c->game_object().active_self() != free) c->game_object().set_active(free);
    }
};

void build_pause(eng::Scene& scene, GameController& gc) {
    GameController* g = &gc;
    eng::GameObject& corner = ui::node(scene, "Corner_Controls", nullptr, {1, 1}, {0, 0, 0}, {0, 0});
    corner.add<CornerControls>();
    ui::button(scene, "Game_Stop", &corner.transform(), {0.5f, 0.5f}, {-50, -34, 0}, {60, 50}, "II",
               [g] { g->Game_Stop(); });
    eng::GameObject& speed = ui::button(scene, "Game_Quick", &corner.transform(), {0.5f, 0.5f},
                                        {-130, -34, 0}, {80, 50}, "", [g] { g->Game_Quick(); });
    gc.time_scale_text =
        &ui::label(scene, "Time_Scale_Text", &speed.transform(), {0, 0, 0}, "1X", 22, ui::Style::button_text);

    // The pause mask dims everything and holds the ways out of a paused game.
    eng::GameObject& mask = ui::panel(scene, "Pause_Mask", nullptr, {0.5f, 0.5f}, {0, 0, 0}, {2600, 1600},
                                      {0.02f, 0.02f, 0.03f, 0.86f});
    // A paused board takes no presses: no drags, packs, shop or task window behind the mask.
    mask.add<PointerBlock>();
    // The tables load after the scene is built: labels take their texts by key when they first run.
    auto keyed = [](eng::TextLabel& label, const char* key) {
        label.game_object().add<LocalText>().key = key;
    };
    keyed(ui::label(scene, "Pause_Title", &mask.transform(), {0, 120, 0}, "", 44, ui::Style::text),
          "ui_paused");
    const std::pair<const char*, const char*> exits[] = {
        {"Game_Continue", "ui_continue"}, {"Game_Restart", "ui_restart"}, {"Game_Quit", "ui_quit"}};
    const std::function<void()> actions[] = {[g] { g->Game_Continue(); }, [g] { g->Game_Restart(); },
                                             [g] { g->Game_Quit(); }};
    for (int i = 0; i < 3; ++i) {
        eng::GameObject& b =
            ui::button(scene, exits[i].first, &mask.transform(), {0.5f, 0.5f},
                       {0, 20.0f - 84.0f * static_cast<float>(i), 0}, {260, 64}, " ", actions[i]);
        if (auto* label = b.transform().child(0)->game_object().get<eng::TextLabel>())
            keyed(*label, exits[i].second);
    }
    build_settings_screen(scene, &mask.transform(), {0.5f, 0.5f}, {0, -232, 0});
    mask.set_active(false);
    gc.cavans_mask = &mask;
}

void build_describe_panel(eng::Scene& scene, GameController& gc) {
    // Rests below the screen's bottom edge and slides up when a card or shop button is pressed.
    eng::GameObject& holder = ui::node(scene, "Describle_Holder", nullptr, {0, 0}, {0, 0, 0}, {0, 0});
    eng::GameObject& panel = ui::panel(scene, "Describle_Notice", &holder.transform(), {0, 0}, {230, -120, 0},
                                       {420, DescribeTip::kBuiltHeight});
    auto& anim = panel.add<eng::Animator>();
    auto& slide = holder.add<FlagAnimation>();
    slide.mode = FlagAnimation::Mode::Down;
    slide.animator = &anim;
    slide.hidden_pos = {230, -120, 0};
    slide.shown_pos = {230, 145, 0};  // clear of the counters along the bottom edge
    gc.name_text = &ui::label(scene, "Describle_Name", &panel.transform(), {-10, 48, 0}, "", 22,
                              ui::Style::text, eng::TextAlign::Left, {360, 30});
    gc.describle_text = &ui::label(scene, "Describle_Text", &panel.transform(), {0, -12, 0}, "", 15,
                                   ui::Style::dim, eng::TextAlign::Left, {380, 80});
    eng::GameObject& price = ui::panel(scene, "Describle_Price", &panel.transform(), {0.5f, 0.5f},
                                       {180, 48, 0}, {52, 32}, ui::Style::button);
    auto& price_label = price.add<eng::TextLabel>();
    price_label.size = 18;
    price_label.color = ui::Style::button_text;
    gc.price_text = &price_label;
    price.set_active(false);
    gc.describle_notice = &panel;
    holder.add<DescribeTip>();
    // Below the book and every dialog: a tooltip never hides what the player must answer.
    scene.send_to_back(holder);
}

}  // namespace

namespace {

constexpr float kNameTop = 12, kNameHeight = 30, kTextTop = 6, kBottom = 18;  // padding around the texts
constexpr float kTextSize = 15;
constexpr float kBandGap = 4;  // between the panel and the bottom band
constexpr float kLineHeight = 1.2f * kTextSize;

// Code points of a UTF-8 text, a wide (CJK, emoji) one counting as two.
float narrow_widths(std::string_view text) {
    float n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xE3 ? 2 : 1;
    }
    return n;
}

}  // namespace

void DescribeTip::update(float dt) {
    GameController* gc = GameController::instance;
    if (!gc || !gc->describle_down) {
        placed_for_ = nullptr;  // opened again, it looks at the board afresh
        return;
    }
    eng::GameObject* subject = gc->describle_subject.get();
    const Card* card = subject ? subject->get<Card>() : nullptr;
    if (!card || !card->is_dragging) {
        gc->describle_left -= dt;
        if (gc->describle_left <= 0) {
            gc->Describle_Hide();
            return;
        }
    }
    auto* slide = game_object().get<FlagAnimation>();
    eng::Camera* cam = scene().main_camera();
    if (!slide || !subject || !cam) return;
    const eng::Engine* engine = scene().services().engine;
    fit(*gc, engine ? engine->comfort().text_scale() : 1.0f);
    // Shorter than built, the panel keeps the edge that faces the band it sits by; low, that edge stays
    // clear of the bottom band's controls (a built panel may reach into the band: it shows above them).
    const eng::Vec2 vp = cam->viewport();
    float low_edge = low_y - kBuiltHeight / 2;
    const float k = eng::screen_scale(vp);
    if (const ScreenLayout* layout = ScreenLayout::instance; layout && k > 0) {
        const eng::ScreenBox view = layout->board_view();
        if (view.h > 0) low_edge = std::max(low_edge, (vp.y - (view.y + view.h)) / k + kBandGap);
    }
    const float low = low_edge + height_ / 2, high = high_y + (kBuiltHeight - height_) / 2;
    const eng::Vec2 at = cam->world_to_screen(subject->transform().position());
    eng::Vec3 p{centre_x, low, 0};
    if (sideways) {
        p = wide_place(*gc, *cam, *subject, at, low, high);
    } else if (at.y > board_middle_px) {
        // Upright the panel spans the window: for a card in the board's lower half it goes to the top.
        p.y = high;
    }
    slide->shown_pos = p;
    slide->hidden_pos.x = p.x;
}

float DescribeTip::height_for(const std::string& text, float wrap_width, float text_scale) {
    // Lines by an average glyph a little wider than the font's, and a wrapped line a little short of the
    // box, so the guess errs toward room to spare.
    const float glyph = 0.55f * kTextSize * text_scale;
    const float line_room = std::max(1.0f, 0.9f * wrap_width);
    float lines = 0;
    size_t from = 0;
    while (true) {
        const size_t end = text.find('\n', from);
        const std::string_view para =
            std::string_view(text).substr(from, end == std::string::npos ? std::string::npos : end - from);
        lines += std::max(1.0f, std::ceil(narrow_widths(para) * glyph / line_room));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    const float h = kNameTop + kNameHeight + kTextTop + lines * kLineHeight * text_scale + kBottom;
    return std::min(kBuiltHeight, h);
}

// Sizes the panel to its texts and lays its texts out from its top edge.
void DescribeTip::fit(GameController& gc, float text_scale) {
    eng::GameObject* panel = gc.describle_notice.get();
    eng::TextLabel* text = gc.describle_text.get();
    if (!panel || !text) return;
    const float h = height_for(text->text(), text->box.x, text_scale);
    const float text_h = h - kNameTop - kNameHeight - kTextTop - kBottom;
    auto place_y = [](eng::GameObject* o, float y) {
        if (!o) return;
        const eng::Vec3 p = o->transform().local_position();
        o->transform().set_local_position({p.x, y, p.z});
    };
    const float name_y = h / 2 - kNameTop - kNameHeight / 2;
    if (gc.name_text) place_y(&gc.name_text->game_object(), name_y);
    if (gc.price_text) place_y(&gc.price_text->game_object(), name_y);
    place_y(&text->game_object(), h / 2 - kNameTop - kNameHeight - kTextTop - text_h / 2);
    text->box.y = text_h;
    if (h == height_) return;
    height_ = h;
    if (auto* r = panel->get<eng::ScreenRect>()) r->size.y = h;
    if (auto* sp = panel->get<eng::SpriteRenderer>()) sp->size.y = h;
}

// In a wide window the panel may sit at either side, above the bottom band or under the top one. It takes
// the place that hides least of the board (cards and packs counting twice, the shop strip and the sell
// area), never its own card; on a tie the side away from the card, low before high. Chosen when it opens for
// a card, and again only when its card (dragged) comes under it, so it does not hop about while the board
// moves.
eng::Vec3 DescribeTip::wide_place(GameController& gc, const eng::Camera& cam, eng::GameObject& subject,
                                  eng::Vec2 at, float low, float high) {
    const eng::Vec2 vp = cam.viewport();
    const bool card_left = at.x < vp.x * 0.4f;
    const eng::Vec3 places[] = {{card_left ? right_x : left_x, low, 0},
                                {card_left ? left_x : right_x, low, 0},
                                {card_left ? right_x : left_x, high, 0},
                                {card_left ? left_x : right_x, high, 0}};
    // The panel's box for each place: where it shows now, moved by its way there.
    if (!gc.describle_notice) return places[0];
    const eng::ScreenBox now = eng::screen_box(*gc.describle_notice, vp);
    const eng::Vec3 here = gc.describle_notice->transform().local_position();
    const float k = eng::screen_scale(vp);
    auto box_at = [&](eng::Vec3 place) {
        return eng::ScreenBox{now.x + (place.x - here.x) * k, now.y - (place.y - here.y) * k, now.w, now.h};
    };
    auto covered = [](const eng::ScreenBox& a, const eng::ScreenBox& b) {
        const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w > 0 && h > 0 ? w * h : 0.0f;
    };
    const eng::ScreenBox own =
        world_box_on_screen(cam, subject.transform().position(), {kCardWidth, kCardHeight});
    const bool keep =
        placed_for_.get() == &subject && place_ >= 0 && covered(box_at(places[place_]), own) <= 0;
    if (keep) return places[place_];

    std::vector<eng::ScreenBox> board;
    for (const auto& ref : gc.all_card_list)
        if (const Card* c = ref.get(); c && &c->game_object() != &subject)
            board.push_back(world_box_on_screen(cam, c->transform().position(), {kCardWidth, kCardHeight}));
    auto add = [&](const eng::GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        if (const auto* area = o.get<eng::Area>())
            board.push_back(world_box_on_screen(cam, o.transform().position(), area->size()));
    };
    for (const CardArray* pack : board_packs(scene())) add(pack->game_object());
    // Cards and packs are what the player works with and looks for; the strip's buttons and the sell area
    // stay put where the player knows them, so hiding some of those is the lesser harm.
    const size_t played = board.size();
    for (const Buy_Btn* shop : shop_buttons(scene())) add(shop->game_object());
    if (const eng::GameObject* sell = sell_area(scene())) add(*sell);

    int best = 0;
    float best_cost = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i) {
        const eng::ScreenBox b = box_at(places[i]);
        if (covered(b, own) > 0) continue;
        float cost = 0;
        for (size_t j = 0; j < board.size(); ++j) cost += covered(b, board[j]) * (j < played ? 2.0f : 1.0f);
        if (cost < best_cost) {
            best = i;
            best_cost = cost;
        }
    }
    placed_for_ = &subject;
    place_ = best;
    return places[best];
}

void build_screen_controls(eng::Scene& scene, GameController& gc, const SceneValues&) {
    build_pause(scene, gc);
    build_describe_panel(scene, gc);
    if (eng::Camera* cam = scene.main_camera()) cam->game_object().add<CameraController>();
    scene.create("Screen_Layout").add<ScreenLayout>();
    scene.create("App_Events").add<AppEvents>();
}

}  // namespace fog
