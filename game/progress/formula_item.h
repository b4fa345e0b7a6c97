#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

// One row of the task book or the idea book. Children: 0 the label, 1 the selection highlight, 2 the
// reward marker (task rows). The row's own sprite is its paint: black, or white while selected.
class FormulaItem : public eng::Behaviour {
  public:
    std::string id;  // task key or idea id
    int num = 0;     // index of the row, from 0
    bool is_task = true;

    void Click_Task();
    void Click_Formula();

    bool wants_pointer() const override { return true; }
    // Presses and drags go on to the list's scroller, so the list scrolls from anywhere over it.
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_drag(const eng::PointerEvent& e) override;
    void on_pointer_up(const eng::PointerEvent& e) override;

    eng::TextLabel* label() const;
    eng::GameObject* highlight() const;
    eng::GameObject* marker() const;
    void paint(eng::Color c) const;

    // Rows scrolled out of the list's view are not drawn and cannot be pressed.
    bool drawn = true;
};

}  // namespace fog
