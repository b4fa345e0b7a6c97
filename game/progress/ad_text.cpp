/*
 * Gives a note its short life: start queues the rise, the fade and the removal over the same kLife
 * seconds, and float_note builds such a note from nothing at a board position.
 */
#include "game/progress/ad_text.h"

#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"

namespace fog {

void AdText::start() {
    eng::Scene& sc = scene();
    eng::GameObject& obj = game_object();
    eng::Vec3 p = obj.transform().local_position();
    float rise = eng::is_screen_object(obj) ? kRiseScreen : kRiseWorld;
    // The move is local, so a note parented to a control keeps following it while rising.
    sc.tweens().local_move(obj, {p.x, p.y + rise, p.z}, kLife);
    if (auto* label = obj.get_in_children<eng::TextLabel>()) sc.tweens().fade(*label, 0.5f, kLife);
    sc.destroy(obj, kLife);
}

void float_note(eng::Scene& scene, eng::Vec3 world, const std::string& text, eng::Color color) {
    eng::GameObject& note = scene.create("Note");
    // In front of every card, so no stack hides it.
    note.transform().set_position({world.x, world.y + 0.4f, -5});
    auto& label = note.add<eng::TextLabel>();
    label.set_text(text);
    label.size = 0.32f;
    label.bold = true;
    label.color = color;
    note.add<AdText>();
    // Woken last, with the label filled in and AdText attached, so the note wakes complete.
    scene.awake_tree(note);
    if (GameController* gc = GameController::instance) gc->last_note = text;
}

}  // namespace fog
