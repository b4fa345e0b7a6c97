#pragma once
#include "engine/object.h"

namespace fog {

// Scrolls a book list: the wheel and the Up and Down keys move it a row at a time, a drag over the list
// (its rows pass their drags on) moves it with the finger, and a thumb on the list's right edge shows
// where the view is. The content is the container of the rows; rows sit kRowStep apart (TaskWindow).
class ListScroll : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> content;
    eng::Ref<eng::GameObject> thumb;
    float track = 0;  // height the thumb travels, reference pixels

    void update(float dt) override;
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_drag(const eng::PointerEvent& e) override;

    // Moves the list by dy reference pixels (positive shows later rows), kept within its rows.
    void scroll_by(float dy);
    // How far the pointer has moved since the press: a row released after a real drag is not clicked.
    float dragged() const { return dragged_; }

  private:
    float low() const;   // content y showing the first row at the top
    float high() const;  // content y showing the last row at the bottom
    float last_y_ = 0;
    float dragged_ = 0;
};

}  // namespace fog
