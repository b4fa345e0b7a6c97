#pragma once
#include <optional>
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"
#include "game/progress/pack_table.h"

namespace fog {

// A shop button in the strip above the board. Dropping coins or the coin chest on it pays for a pack
// (Card::Buy_Card), which then calls Buy_Click; pressing it only shows the pack in the describe panel.
class Buy_Btn : public eng::Behaviour {
  public:
    std::string card_array = "CardArray";  // template of the bought pack
    std::string flag;
    eng::Ref<eng::GameObject> frame;
    eng::Ref<eng::SpriteRenderer> frame_sp;
    std::string array_icon;  // picture given to every pack bought here
    eng::Ref<eng::TextLabel> cost_text;
    int cost_value = 0;

    // Height above the board's top edge; the button follows the edge when the board grows.
    float y_above = 0;
    // Where it sits across the strip at scale 1; the strip spreads from x = 0 as it grows.
    float base_x = 0;
    // How far above the strip's first row it sits at scale 1: a narrow window stacks the strip in rows.
    float base_y = 0;
    float applied_scale = 1;

    void awake() override;
    void update(float dt) override;
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_up(const eng::PointerEvent& e) override;

    // The pack-table entry of this button's flag, or none when there is no entry or it cannot make a
    // pack. Payment asks first, so a button without a valid entry never takes a coin.
    std::optional<PackEntry> pack_entry() const;
    // Makes the pack; returns the pack object, none when the entry is missing or malformed.
    eng::GameObject* Buy_Click();
    // A pack bought here earlier and saved unopened, with the cards it still releases; no price is paid
    // and no task moves. None when the entry is missing or malformed.
    eng::GameObject* Restore_Pack(eng::Vec3 at, int card_num);

  private:
    eng::GameObject& make_pack(const PackEntry& entry, eng::Vec3 at, eng::Vec3 to, int card_num);
};

}  // namespace fog
