#pragma once
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/core/rest_watch.h"

namespace fog {

class GameController;

// A pack on the board: releases one card per tap until it is empty. The starter pack (`is_new`) releases
// its fixed ids in order; a bought pack draws `card_num` cards from its ids by cumulative percents.
// Packs are not cards: they are not registered; the save keeps them apart from the cards.
class CardArray : public eng::Behaviour {
  public:
    eng::Vec3 mousePos{};
    eng::Vec3 offset{};
    eng::Vec3 spawn_pos{};
    eng::Ref<eng::Body> rb;
    std::vector<std::string> id_list;
    std::vector<int> percent_list;
    int card_num = 0;
    bool is_new = false;
    std::string shop_flag;  // the shop button a bought pack came from
    eng::Vec3 start_pos{};
    eng::Vec3 end_pos{};
    eng::Ref<eng::SpriteRenderer> array_icon;
    std::string indicator_pre = "Indicator";
    eng::Ref<eng::GameObject> indicator;
    eng::Ref<eng::TextLabel> text;
    eng::Ref<eng::TextLabel> num_text;
    bool find_child = false;
    eng::Ref<eng::GameObject> find_child_pos;

    // A pointer that moved no farther than this between press and release tapped the pack.
    static constexpr float kTapDistance = 0.1f;
    static constexpr float kPushSpeed = 2.0f;
    static constexpr float kVanishDelay = 0.3f;

    CardArray();
    ~CardArray() override;
    CardArray(const CardArray&) = delete;
    CardArray& operator=(const CardArray&) = delete;
    // Every pack alive in any scene, oldest first: there are few, so a per-frame look at the packs walks
    // this instead of every root of a board of thousands of cards.
    static const std::vector<CardArray*>& live();

    void awake() override;
    void start() override;
    void update(float dt) override;
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_drag(const eng::PointerEvent& e) override;
    void on_pointer_up(const eng::PointerEvent& e) override;
    void on_overlap_stay(eng::Area& mine, eng::Area& other) override;
    void on_overlap_exit(eng::Area& mine, eng::Area& other) override;

    void Start_Click_New();
    void Start_Click();
    eng::Vec3 Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild);

    // The whole tap as the release of a press at the pack's own position: releases a card and starts the
    // day on the first card of an empty board.
    void tap();
    // The pack has released its last card and is about to vanish.
    bool empty() const { return is_new ? id_list.empty() : card_num < 1; }
    // Held by a press (a tap or a drag under way).
    bool pressed() const { return pressed_; }

    // A pack that comes to rest under the interface is moved back into view, as cards are.
    RestWatch layout_rest;

    // The push's direction for a pack at `p`, turned along the board's edge where the edge blocks it.
    eng::Vec2 along_the_edge(const GameController& gc, eng::Vec3 p, eng::Vec2 dir);

  private:
    void release_card(const std::string& id);
    void vanish();
    bool pressed_ = false;
    eng::Vec2 slide_{};  // along the board's edge while a push holds it there; zero when none
    // The cards this pack released lately, which do not push it while they fly out (a card arrives in
    // 0.5 s).
    static constexpr float kLeaving = 0.6f;
    struct Leaving {
        eng::Ref<eng::GameObject> card;
        float at;
    };
    std::vector<Leaving> leaving_;
    float clock_ = 0;
};

}  // namespace fog
