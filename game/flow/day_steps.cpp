/*
 * Stateless helpers that act on the GameController passed in. Two read the notices, and Resume_Day
 * relies on them to keep the day held; the others place fog, refill humans and attach an advert
 * note.
 */
#include "game/flow/day_steps.h"

#include <string>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/combat/fog_placement.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog::day_steps {

bool notice_open(const eng::GameObject* notice) {
    // The child count is checked here because the animator is read from child 0 next.
    if (!notice || !notice->active_self() || notice->transform().child_count() == 0) return false;
    const auto* anim = notice->transform().child(0)->game_object().get<eng::Animator>();
    return anim && anim->get_bool("Show");
}

bool notice_waiting(const GameController& gc) {
    // Unset notices may stay in this list, since notice_open answers false for null.
    for (const eng::GameObject* n :
         {gc.notice_day_end.get(), gc.notice_feed_end.get(), gc.notice_blood_moon.get(),
          gc.notice_card_beyond.get(), gc.notice_one_die.get(), gc.notice_die.get()})
        if (notice_open(n)) return true;
    return false;
}

void place_fog(GameController& gc, int fog_day) {
    eng::Random& rnd = gc.scene().random();
    float x = rnd.real_range(gc.min_x, gc.max_x);
    float y = rnd.real_range(gc.min_y, gc.max_y);
    spawn_fog(gc, {x, y, 0}, fog_day);
}

void restore_humans(GameController& gc) {
    for (const auto& ref : gc.human_card_list) {
        Card* h = ref.get();
        if (!h) continue;
        h->food_value = Card::Get_foodValue(h->objectID);
        h->health = Card::Get_health(h->objectID);
        // The label holds its own text, so it would keep showing the old health without this.
        if (h->right_text) h->right_text->set_text(std::to_string(h->health));
    }
}

eng::GameObject& place_ad_note(GameController& gc, eng::GameObject& parent, float local_x, float local_y) {
    eng::Scene& scene = gc.scene();
    eng::GameObject& note = scene.instantiate(gc.ad_Pre, parent.transform().position(), &parent.transform());
    // Replaces the parent's world position given at creation, so (0, 0) puts the note on the
    // parent's origin.
    note.transform().set_local_position({local_x, local_y, 0});
    note.transform().set_local_scale({1, 1, 1});
    return note;
}

}  // namespace fog::day_steps
