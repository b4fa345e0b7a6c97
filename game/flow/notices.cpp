#include "game/flow/notices.h"

#include <functional>
#include <optional>
#include <string>

#include "engine/assets.h"
#include "engine/render/components.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"
#include "game/core/publisher.h"
#include "game/core/tables.h"
#include "game/flow/day_steps.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

constexpr eng::Vec2 kNoticeSize{540, 300};
constexpr eng::Vec2 kButtonSize{230, 58};
constexpr float kButtonY = -96;

class NoticeBuilder {
  public:
    NoticeBuilder(eng::Scene& scene, GameController& gc) : scene_(scene), gc_(&gc) {
        // The controller loads its tables only after every scene object exists, so the notices read the
        // texts themselves; a missing text shows its key, as Get does.
        if (const eng::Assets* assets = scene.services().assets)
            texts_ = load_table(*assets, "English", nullptr);
    }

    std::string text(const std::string& key) const {
        const std::string* found = texts_ ? texts_->find(key) : nullptr;
        return found ? *found : key;
    }

    // A notice with a title and a line of text; returns its body, where the controls go.
    eng::Transform& notice(const std::string& name, const std::string& key,
                           eng::Ref<eng::GameObject>& field) {
        eng::GameObject& root = ui::notice(scene_, name, kNoticeSize);
        field = &root;
        eng::Transform& body = *root.transform().child(0);
        ui::label(scene_, name + "_Title", &body, {0, 100, 0}, text("ui_" + key + "_title"), 34,
                  ui::Style::text);
        ui::label(scene_, name + "_Line", &body, {0, 30, 0}, text("ui_" + key + "_text"), 22, ui::Style::dim,
                  eng::TextAlign::Center, {kNoticeSize.x - 60, 60});
        return body;
    }

    // A control that runs `op` only while the notice `owner` is open, so a late or repeated press is ignored.
    eng::GameObject& control(eng::Transform& body, const std::string& name, float x, const std::string& key,
                             eng::Ref<eng::GameObject> GameController::*owner,
                             std::function<void(GameController&)> op) {
        eng::Ref<GameController> gc(gc_);
        return ui::button(scene_, name, &body, {0.5f, 0.5f}, {x, kButtonY, 0}, kButtonSize, text(key),
                          [gc, owner, op] {
                              if (gc && day_steps::notice_open(((*gc).*owner).get())) op(*gc);
                          });
    }

  private:
    eng::Scene& scene_;
    GameController* gc_;
    std::optional<Table> texts_;
};

// The death prompt while the day's revivals are used up: its line and its advert control say so, rather
// than offering what a press would refuse.
class RevivalOffer : public eng::Behaviour {
  public:
    struct Texts {
        std::string offer, none;
    };
    eng::Ref<eng::TextLabel> line, control;
    Texts line_texts, control_texts;

    void update(float) override {
        GameController* gc = GameController::instance;
        if (!gc) return;
        bool none = gc->rewarded_left(RewardedUse::Revival) <= 0;
        if (none == shown_none_) return;
        shown_none_ = none;
        if (line) line->set_text(none ? line_texts.none : line_texts.offer);
        if (control) control->set_text(none ? control_texts.none : control_texts.offer);
    }

  private:
    bool shown_none_ = false;  // the prompt is built showing the offer
};

eng::TextLabel* label_of(eng::Transform& t) {
    return t.game_object().get_in_children<eng::TextLabel>();
}

eng::Transform* child_named(eng::Transform& body, const std::string& name) {
    for (eng::Transform* c : body.children())
        if (c->game_object().name == name) return c;
    return nullptr;
}

}  // namespace

void build_survival_notices(eng::Scene& scene, GameController& gc, const SceneValues&) {
    NoticeBuilder b(scene, gc);
    using GC = GameController;

    eng::Transform& day_end = b.notice("notice_day_end", "day_end", gc.notice_day_end);
    b.control(day_end, "Human_Eat", 0, "ui_day_end_button", &GC::notice_day_end,
              [](GC& c) { c.Human_Eat(0); });

    eng::Transform& feed_end = b.notice("notice_feed_end", "feed_end", gc.notice_feed_end);
    gc.blood_time_text =
        &ui::label(scene, "blood_time_text", &feed_end, {0, -20, 0}, "", 40, {0.95f, 0.3f, 0.25f, 1});
    b.control(feed_end, "Click_Day_Load", 0, "ui_feed_end_button", &GC::notice_feed_end,
              [](GC& c) { c.Click_Day_Load(true); });

    eng::Transform& blood = b.notice("notice_blood_moon", "blood_moon", gc.notice_blood_moon);
    b.control(blood, "Click_BloodMoon", 0, "ui_blood_moon_button", &GC::notice_blood_moon,
              [](GC& c) { c.Click_BloodMoon(); });

    eng::Transform& beyond = b.notice("notice_card_beyond", "card_beyond", gc.notice_card_beyond);
    b.control(beyond, "To_Sell_Card", -125, "ui_card_beyond_sell", &GC::notice_card_beyond,
              [](GC& c) { c.To_Sell_Card(); });
    b.control(beyond, "Ad_Skip_Sell", 125, "ui_card_beyond_ad", &GC::notice_card_beyond,
              [](GC& c) { c.Ad_Skip_Sell(); });

    // The sell prompt sits at the top edge, clear of the board the player sells from.
    eng::GameObject& prompt =
        ui::panel(scene, "text_card_beyond", nullptr, {0.5f, 1}, {0, -110, 0}, {640, 56});
    ui::label(scene, "text_card_beyond_Line", &prompt.transform(), {0, 0, 0}, b.text("ui_sell_prompt"), 21,
              ui::Style::text, eng::TextAlign::Center, {620, 50});
    prompt.set_active(false);
    gc.text_card_beyond = &prompt;

    eng::Transform& one_die = b.notice("notice_one_die", "one_die", gc.notice_one_die);
    eng::GameObject& revive = b.control(one_die, "Ad_To_Reborn", -125, "ui_revive", &GC::notice_one_die,
                                        [](GC& c) { c.Ad_To_Reborn(); });
    auto& offer = gc.notice_one_die->add<RevivalOffer>();
    if (eng::Transform* line = child_named(one_die, "notice_one_die_Line")) offer.line = label_of(*line);
    offer.control = label_of(revive.transform());
    offer.line_texts = {b.text("ui_one_die_text"), b.text("ui_one_die_none")};
    offer.control_texts = {b.text("ui_revive"), b.text("ui_revive_none")};
    b.control(one_die, "No_Reborn", 125, "ui_no_revive", &GC::notice_one_die, [](GC& c) { c.No_Reborn(); });

    eng::Transform& over = b.notice("notice_die", "game_over", gc.notice_die);
    // The summary takes the line's place; the line moves up under the title.
    if (eng::Transform* line = child_named(over, "notice_die_Line")) line->set_local_position({0, 62, 0});
    gc.game_over_summary = &ui::label(scene, "notice_die_Summary", &over, {0, 2, 0}, "", 20, ui::Style::text,
                                      eng::TextAlign::Center, {kNoticeSize.x - 60, 60});
    b.control(over, "Game_New", -125, "ui_game_over_new", &GC::notice_die, [](GC& c) { c.Game_New(); });
    b.control(over, "Game_Quit", 125, "ui_game_over_quit", &GC::notice_die, [](GC& c) { c.Game_Quit(); });
}

}  // namespace fog
