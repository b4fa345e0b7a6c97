#pragma once
#include <string>
#include <vector>

#include "engine/object.h"

namespace fog {

// The tip pointer: glides from one card to another over and over. It reads both cards' positions on every
// frame of a glide, so a card dragged or pushed aside mid-glide takes the pointer and its marker with it
// rather than leaving them on the spot the card left. Children: 0 a marker, 1 the pointer, 2 the tip text
// label.
class Indicator : public eng::Behaviour {
  public:
    static constexpr float kGlide = 1.0f;  // seconds per glide
    // The board's room above its top row, below the shop strip: a tip over a card higher than this allows
    // hangs under the card instead, so it never covers the strip.
    static constexpr float kRoomAbove = 0.9f;
    static constexpr const char* kPointsDown = "emoji:1F447";
    static constexpr const char* kPointsUp = "emoji:1F446";

    eng::Ref<eng::GameObject> start_trans;
    eng::Ref<eng::GameObject> end_trans;
    bool is_move = false;

    // Every tip pointer that exists, oldest first, so that whoever shows the next tip can retire them.
    static const std::vector<Indicator*>& live();
    // What its bubble says ("" when it has none).
    std::string text() const;

    Indicator();
    ~Indicator() override;
    Indicator(const Indicator&) = delete;
    Indicator& operator=(const Indicator&) = delete;

    void start() override;
    void update(float dt) override;

  private:
    void glide();
    void place();
    void keep_tip_on_board();
    void lay_out(bool below);
    void stop_and_hide();
    bool gliding_ = false;
    float glide_time_ = 0;             // seconds into the current glide
    bool below_ = false;               // the pointer and its text hang under the card, not over it
    float pointer_y_ = 0, tip_y_ = 0;  // the template's places over the card
    bool laid_out_ = false;
};

}  // namespace fog
