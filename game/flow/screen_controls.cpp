/*
 * Handles the player's screen controls: pausing, game speed, scene changes, the task book and the
 * describe panel, and works out which part of the board is in view. Pausing and opening the book
 * both stop the day through is_day_start; closing either one goes through Resume_Day, and the
 * pause mask's active state tells the book's closing callback whether the game is still paused.
 * The describe panel's state lives in the describle_ fields, which the opening and hiding code
 * must keep in step.
 */
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"
#include "game/flow/day_steps.h"
#include "game/flow/screen_layout.h"
#include "game/progress/buy_btn.h"

namespace fog {

void GameController::Game_Stop() {
    is_day_start = false;
    if (cavans_mask) cavans_mask->set_active(true);
}

void GameController::Game_Continue() {
    // Not after the day has run out (the over-capacity step must still end by selling) or the game ended.
    Resume_Day();
    if (cavans_mask) cavans_mask->set_active(false);
}

void GameController::Game_Restart() {
    if (auto* engine = scene().services().engine) engine->load_scene("Main");
}

void GameController::Game_Quit() {
    if (auto* engine = scene().services().engine) engine->load_scene("Main");
}

void GameController::Game_New() {
    report("Start_New_Game");
    if (auto* engine = scene().services().engine) engine->load_scene("Game");
}

// Toggles between 1 and 2; a time_scale other than 1 goes back to 1. The label is chosen from the
// new value, so it shows the speed now running.
void GameController::Game_Quick() {
    time_scale = time_scale == 1 ? 2 : 1;
    if (time_scale_text) time_scale_text->set_text(time_scale == 2 ? "2X" : "1X");
}

namespace {

eng::SpriteRenderer* page_image(eng::GameObject& page) {
    return page.get<eng::SpriteRenderer>();
}

}  // namespace

void GameController::Click_Task_Show() {
    // Not over a notice waiting for an answer: a press that began on the book button just before the notice
    // opened still ends there.
    if (!task_page || day_steps::notice_waiting(*this)) return;
    task_page->set_active(true);
    if (auto* anim = task_page->get<eng::Animator>()) anim->set_bool("Show", true);
    // Reopened while closing: the closing fade must not hide the page and restart the day under it.
    scene().tweens().kill_all(*task_page);
    if (auto* img = page_image(*task_page)) scene().tweens().fade(*img, 0.5f, 0.5f);
    is_day_start = false;
}

void GameController::Click_Task_Hide() {
    if (!task_page) return;
    if (auto* anim = task_page->get<eng::Animator>()) anim->set_bool("Show", false);
    // The fade takes 0.6 seconds and either object may be gone when it ends, so the callback holds
    // Refs and tests them, not raw pointers. Without an image to fade, the same callback runs at
    // once.
    eng::Ref<GameController> self(this);
    eng::Ref<eng::GameObject> page = task_page;
    auto done = [self, page] {
        if (page) page->set_active(false);
        // Paused during the fade: the pause mask decides when the day goes on.
        if (self && !(self->cavans_mask && self->cavans_mask->active_self())) self->Resume_Day();
    };
    scene().tweens().kill_all(*task_page);
    if (auto* img = page_image(*task_page)) {
        scene().tweens().fade(*img, 0.0f, 0.6f).on_complete(done);
    } else {
        done();
    }
}

namespace {

// Seconds a describe panel stays up when nothing closes it sooner.
constexpr float kDescribeSeconds = 4.0f;

// Subject and time are renewed even when the panel is already down, so picking another card
// restarts the four seconds without replaying the slide. With no notice object, describle_down
// stays false.
void open_describe_panel(GameController& gc, eng::GameObject& subject) {
    gc.describle_subject = &subject;
    gc.describle_left = kDescribeSeconds;
    if (gc.describle_down || !gc.describle_notice) return;
    gc.describle_notice->set_active(true);
    if (auto* anim = gc.describle_notice->get<eng::Animator>()) anim->set_bool("Down", true);
    gc.describle_down = true;
}

void show_price(GameController& gc, int price) {
    if (!gc.price_text) return;
    gc.price_text->game_object().set_active(price != 0);
    if (price != 0) gc.price_text->set_text(std::to_string(price));
}

}  // namespace

// Texts are looked up by key: objectID "A" with formula_id "B" gives the name from "A" and "B"
// joined by a dash, and the description from "A_desc" and "B_idea" on two lines. If textStr lacks
// "B", the card's plain texts stay.
void GameController::Describle_text_Update(Card& cd) {
    if (name_text) name_text->set_text(Get(cd.objectID));
    if (describle_text) describle_text->set_text(Get(cd.objectID + "_desc"));
    if (textStr && !cd.formula_id.empty() && textStr->contains(cd.formula_id)) {
        if (name_text) name_text->set_text(Get(cd.objectID) + "-" + Get(cd.formula_id));
        if (describle_text)
            describle_text->set_text(Get(cd.objectID + "_desc") + "\n" + Get(cd.formula_id + "_idea"));
    }
    show_price(*this, cd.price);
    open_describe_panel(*this, cd.game_object());
}

void GameController::Describle_array_Update(Buy_Btn& cd) {
    if (name_text) name_text->set_text(Get("pack_" + cd.flag + "_name"));
    if (describle_text) describle_text->set_text(Get("pack_" + cd.flag + "_desc"));
    show_price(*this, cd.cost_value);
    open_describe_panel(*this, cd.game_object());
}

void GameController::Describle_Hide() {
    // Cleared before the early return, because open_describe_panel sets both even when there is no
    // panel to lower.
    describle_subject = nullptr;
    describle_left = 0;
    if (!describle_down) return;
    if (describle_notice)
        if (auto* anim = describle_notice->get<eng::Animator>()) anim->set_bool("Down", false);
    describle_down = false;
}

std::optional<BoardArea> GameController::board_in_view() const {
    const ScreenLayout* layout = ScreenLayout::instance;
    const eng::Camera* cam = scene().main_camera();
    if (!layout || !cam) return std::nullopt;
    const eng::ScreenBox v = layout->board_view();
    if (v.w <= 0 || v.h <= 0) return std::nullopt;
    // Screen y grows downward and world y upward, so the view's bottom left pixel gives the low
    // corner. A view at x 0, y 59, 1280 wide and 600 high takes low from (0, 659) and high from
    // (1280, 59).
    const eng::Vec3 low = cam->screen_to_world({v.x, v.y + v.h});
    const eng::Vec3 high = cam->screen_to_world({v.x + v.w, v.y});
    return BoardArea{low.x, low.y, high.x, high.y};
}

}  // namespace fog
