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
    void stop_and_hide();
    bool gliding_ = false;
    float glide_time_ = 0;  // seconds into the current glide
};

}  // namespace fog
