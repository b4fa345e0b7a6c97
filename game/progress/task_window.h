#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

class FormulaItem;

// The task book and the idea book: one window, two pages, each a list of rows and a detail panel. The
// window object is the controller's `task_page`; opening it (making it active) shows the task page with
// the row selected last time. Rows are made on the first showing of a page and refreshed afterwards.
class TaskWindow : public eng::Behaviour {
  public:
    static TaskWindow* instance;

    eng::Ref<eng::GameObject> task_page, formula_page;
    eng::Ref<eng::GameObject> formula_item, task_item;
    eng::Ref<eng::SpriteRenderer> formula_icon;
    eng::Ref<eng::TextLabel> formula_desc, task_desc;
    eng::Ref<eng::TextLabel> task_reward;
    eng::Ref<eng::TextLabel> formula_name, task_name;
    eng::Ref<eng::TextLabel> formula_text;
    std::string formula_id, task_id;
    eng::Ref<eng::GameObject> formula_child, task_child;
    eng::Ref<eng::GameObject> tick;
    eng::Ref<eng::GameObject> get_btn;
    eng::Ref<eng::GameObject> ad_btn;

    // Templates the rows are copied from; task_item and formula_item are hidden copies of them.
    std::string task_row_template = "TaskItem";
    std::string formula_row_template = "FormulaItem";
    // The part of the window that pops in and out with the window's "Show" flag.
    eng::Ref<eng::Animator> body_anim;

    // Rows are 70 apart in a list that shows 8 of them; see scroll_to.
    static constexpr float kRowStep = 70;
    static constexpr float kListHalfHeight = 280;
    // Each row's height; the layout raises it when the book is shown shrunk, so a row stays big enough to
    // press. Never more than the step between rows.
    float row_height = 60;

    ~TaskWindow() override;
    void awake() override;
    void on_enable() override;
    void update(float dt) override;
    // The backdrop takes presses, so the board under an open book stays untouched.
    bool wants_pointer() const override { return true; }

    void Click_Show_Task();
    void Click_Show_Formula();
    void Click_Task_Item(const std::string& id);
    void Click_Formula_Item(const std::string& id);
    void Click_Get_Rewards();
    void Click_Ad_Unlock();

    // Moves the row's list so that it shows the row: to local y = B - 35c over 0.5 s, where c counts the
    // container's children (the hidden template too) and B = 280 for the first four rows, else
    // 70 * min(num, c - 5).
    void scroll_to(FormulaItem& row);
    static float scroll_target(int num, int child_count);
    // Where the row with that index sits in a container of child_count children.
    static float row_y(int num, int child_count);

  private:
    int stored_state(const std::string& key, int fallback) const;
    void paint_rows_black(eng::GameObject& item);
    void clip_rows(eng::GameObject* item);
};

}  // namespace fog
