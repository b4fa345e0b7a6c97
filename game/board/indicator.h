#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "game/core/free_spot.h"

namespace fog {

// The tip pointer: glides from one card to another over and over. It reads both cards' positions on every
// frame of a glide, so a card dragged or pushed aside mid-glide takes the pointer and its marker with it
// rather than leaving them on the spot the card left. Children: 0 a marker, 1 the pointer, 2 the tip text
// label.
class Indicator : public eng::Behaviour {
  public:
    static constexpr float kGlide = 1.0f;  // seconds per glide
    // The board's room above its top row, below the shop strip: a tip never reaches higher.
    static constexpr float kRoomAbove = 0.9f;
    static constexpr const char* kPointsDown = "emoji:1F447";
    static constexpr const char* kPointsUp = "emoji:1F446";
    static constexpr const char* kPointsLeft = "emoji:1F448";
    static constexpr const char* kPointsRight = "emoji:1F449";
    // Where the finger and the text sit: over the card, under it or beside it. The text may also slide
    // along its row (`shift`, world units) while the finger stays on the card.
    enum class Place { Above, Below, Left, Right };
    Place place() const { return place_; }
    float shift() const { return shift_; }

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
    void keep_tip_on_board(float dt);
    void lay_out(Place place, float shift);
    void stop_and_hide();
    bool gliding_ = false;
    float glide_time_ = 0;  // seconds into the current glide
    Place place_ = Place::Above;
    float shift_ = 0;
    static constexpr float kFingerHalf = 0.25f;
    float pointer_y_ = 0, tip_y_ = 0;  // the template's places over the card
    bool laid_out_ = false;
    bool laid_out_place_ = false;  // a place was chosen once
    struct NearCard {
        eng::Vec3 at;
        bool pointed_at;  // the finger may touch the card it points at
    };
    // What a look at the cards around was made from; the next one waits while none of it changes.
    struct Look {
        eng::Vec3 at[2];
        size_t ends = 0;
        eng::Vec2 tip_size;
        BoardArea view;
        bool has_view = false;
        float strip_floor = 0, board_mid = 0;
        bool same_as(const Look& o) const;
    };
    static constexpr float kLookEvery = 0.06f;  // seconds between looks while nothing of its own changes
    Look looked_;
    float since_look_ = 0;
    bool stable_ = false;                              // the last look kept its place
    std::vector<eng::Area*> near_areas_;               // kept for their capacity: no allocation a frame
    std::array<std::vector<NearCard>, 2> near_cards_;  // by end of the glide
};

}  // namespace fog
