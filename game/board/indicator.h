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
    // goes beside the card instead, so it never covers the strip (nor the card below, which a tip hung
    // under the card would).
    static constexpr float kRoomAbove = 0.9f;
    static constexpr const char* kPointsDown = "emoji:1F447";
    static constexpr const char* kPointsLeft = "emoji:1F448";
    static constexpr const char* kPointsRight = "emoji:1F449";
    // Where the finger and the text sit: over the card, or (in the board's top row) beside it.
    enum class Place { Above, Left, Right };
    Place place() const { return place_; }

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
    void follow();
    void keep_tip_on_board();
    void lay_out(Place place);
    void stop_and_hide();
    bool gliding_ = false;
    float glide_time_ = 0;  // seconds into the current glide
    Place place_ = Place::Above;
    static constexpr float kCardHalfWidth = 0.55f;
    static constexpr float kFingerHalf = 0.25f;
    float pointer_y_ = 0, tip_y_ = 0;  // the template's places over the card
    bool laid_out_ = false;
};

}  // namespace fog
