#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render/components.h"
#include "game/core/rest_watch.h"

namespace fog {

class GameController;
class Card;

// One of a card's numbers the save writes. Setting it to a new value tells the card's object
// (GameObject::note_change), so a save refreshes only the stacks whose numbers changed; it reads as an int.
class SavedNumber {
  public:
    explicit SavedNumber(Card* card);
    SavedNumber(const SavedNumber&) = delete;
    operator int() const { return value_; }
    SavedNumber& operator=(int v) {
        if (v != value_) {
            value_ = v;
            changed();
        }
        return *this;
    }
    SavedNumber& operator=(const SavedNumber& o) { return *this = o.value_; }
    SavedNumber& operator+=(int d) { return *this = value_ + d; }
    SavedNumber& operator-=(int d) { return *this = value_ - d; }
    SavedNumber& operator++() { return *this += 1; }
    SavedNumber& operator--() { return *this -= 1; }
    int operator++(int) {
        const int was = value_;
        *this += 1;
        return was;
    }
    int operator--(int) {
        const int was = value_;
        *this -= 1;
        return was;
    }

  private:
    void changed();
    int value_ = 0;
    std::int32_t from_card_;  // bytes from the start of its card, which owns it
};

// One card on the board: its id and numbers, labels, stack lists and gesture state. Other behaviours read
// and write these fields directly. Operations are grouped by subsystem in their own source files:
// core/card.cpp (creation, Init), board/card_stack.cpp (stacking and the pointer gesture),
// board/card_recipe.cpp (production), flow/card_feed.cpp (eating), combat/card_fight.cpp (fights),
// progress/card_coin.cpp (selling and paying).
class Card final : public eng::Behaviour {
  public:
    // Sound names by slot: 0 pick-up, 1 drop, 2 fight, 3 eating, 4 a new card is made.
    enum Sound { kPick = 0, kDrop = 1, kFight = 2, kEat = 3, kMake = 4 };

    // Read for every card by its update each frame and by every save, so kept together at the front, beside
    // the class pointer both go through first: a save right after a frame finds them in two or three cache
    // lines instead of spread over the card's 1 KB.
    bool is_start = false;
    bool isClick = false;
    bool frame_shown = false;   // the highlight frame as update() last left it (it starts hidden)
    bool is_dragging = false;   // this press picked the stack up, so its release must put it down
    bool listed = false;        // in the controller's list of every card on the board
    bool layout_watch = false;  // in the screen layout's watch, which looks at it until it is found at rest
    int flag = 0;
    SavedNumber health{this};
    SavedNumber trans_count{this};
    SavedNumber food_value{this};
    SavedNumber price{this};
    // The timer bar's numbers as a save writes them, kept here by the bar as they change (ProgressBar::keep)
    // so that a save finds them beside the card's own instead of visiting the bar's objects.
    struct KeptBar {
        float current = 0, max = 0;
        int card_num = 0;
        bool shown = false;  // the bar's object is active
    };
    KeptBar kept_bar;
    // Its stack lists changed since the save last looked at which cards it holds (note_list_change).
    mutable bool list_changed = true;
    std::vector<eng::Ref<Card>> cards;
    std::vector<std::string> cards_id;
    eng::Ref<eng::GameObject> progress_bar;

    std::string objectID;
    int add_value = 0;
    int min_attack_value = 0;
    int max_attack_value = 0;
    int attack_speed = 0;
    int attack_get = 0;
    int attack_count = 0;
    eng::Ref<eng::AudioSource> audio;
    std::array<std::string, 5> sound_list{"pick", "drop", "fight", "eat", "make"};
    eng::Ref<eng::SpriteRenderer> bg;
    eng::Vec3 mousePos{};
    eng::Vec3 press_pos{};  // where the card lay when pressed: a release away from it is a drop
    eng::Vec3 spawn_pos{};
    eng::Vec3 offset{};
    eng::Ref<eng::GameObject> frame;
    eng::Ref<eng::GameObject> shadow;
    eng::Ref<eng::SpriteRenderer> icon;
    eng::Vec3 drag_speed{};
    eng::Ref<eng::Body> rb;
    eng::Ref<eng::SpriteRenderer> frame_sp;
    std::array<eng::Vec3, 2> drag_list{};
    eng::Ref<eng::TextLabel> name_text;
    eng::Ref<eng::TextLabel> right_text;
    eng::Ref<eng::TextLabel> left_text;
    // Small pictures beside the corner numbers saying what they count; visible only with their number.
    eng::Ref<eng::SpriteRenderer> right_mark;
    eng::Ref<eng::SpriteRenderer> left_mark;
    eng::Ref<eng::GameObject> cover_card;
    eng::Ref<eng::GameObject> last_cover_card;
    eng::Ref<eng::GameObject> fight_target;
    bool is_same = true;
    std::string jumptext = "JumpText";  // template names
    std::string effect = "Effect";
    std::string bolt = "Bolt";
    eng::Ref<eng::GameObject> battle_icon;
    std::vector<eng::Ref<Card>> enemy;  // opponent slots; their count comes with the card template
    std::string formula_id;
    std::string indicator_pre = "Indicator";
    eng::Ref<eng::GameObject> indicator;
    eng::Ref<eng::GameObject> white;
    bool can_drag = false;
    bool find_child = false;
    eng::Ref<eng::GameObject> find_child_pos;
    eng::Ref<Card> eat_cd;

    // --- id accessors; they read only the id string ---
    static int StringToInt(int start, int lenth, const std::string& str);
    static int Get_health(const std::string& id) { return StringToInt(3, 2, id); }
    static int Get_price(const std::string& id) { return StringToInt(3, 2, id); }
    static int Get_foodValue(const std::string& id) { return StringToInt(5, 2, id); }
    static int Get_AddValue(const std::string& id) { return StringToInt(5, 2, id); }
    static int Get_Min_attackValue(const std::string& id) { return StringToInt(7, 1, id); }
    static int Get_Max_attackValue(const std::string& id) { return StringToInt(8, 1, id); }
    static int Get_attackSpeed(const std::string& id) { return StringToInt(9, 1, id); }
    static int Get_attackGet(const std::string& id) { return StringToInt(10, 2, id); }
    static int Get_attackCount(const std::string& id) { return StringToInt(12, 1, id); }
    static int Get_transCount(const std::string& id);
    static int Get_icon(const std::string& id);
    static int Get_kind(const std::string& id) { return StringToInt(1, 1, id); }
    static std::string Get_name(const std::string& id);

    // --- creation (core/card.cpp) ---
    void awake() override;
    void start() override;
    void Init(const std::string& id, const std::string& idea_id);
    void udpateValues(int trans, int hp, int food);
    void Load_Init(eng::Vec3 pos, const std::string& id, const std::vector<std::string>& id_list, int trans,
                   int hp, int food, int pr);

    // --- stacks and the gesture (board/card_stack.cpp) ---
    static eng::Transform& Find_Parent(eng::Transform& a);
    static eng::Transform& Find_Child(eng::Transform& a);
    eng::Transform& Add_Card(eng::Transform& a);
    eng::Transform& Dis_Card(eng::Transform& a);
    void Set_Child(eng::Transform& parent);
    void Stack_Card();
    void Check_same();
    void settle(bool on);  // whether its area comes to rest with those it cannot get apart from
    // Whether a press may pick this card up: `can_drag`, or a handcart riding in its part of the stack.
    bool movable() const;
    void update(float dt) override;
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    void on_pointer_drag(const eng::PointerEvent& e) override;
    void on_pointer_up(const eng::PointerEvent& e) override;
    void on_overlap_stay(eng::Area& mine, eng::Area& other) override;
    void on_overlap_exit(eng::Area& mine, eng::Area& other) override;
    // Box around every area of this stack while it is dragged, grown by a margin for the frame's movement;
    // a card whose centre lies outside it cannot be under a "Click" area. Built once a frame.
    struct DragReach {
        std::uint64_t frame = ~std::uint64_t{0};
        float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
        bool chest = false;      // the coin chest is dragged: nothing highlights
        bool lifted = false;     // the dragged card is over the strip above the board
        bool held_free = false;  // the dragged card has no parent, so it may name a drop target

        bool contains(eng::Vec2 p) const {
            return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
        }
    };
    mutable DragReach drag_reach;
    RestWatch layout_rest;

    // --- recipes and production (board/card_recipe.cpp) ---
    static bool CompareArr(const std::vector<std::string>& arr1, const std::vector<std::string>& arr2);
    void Check_List();
    void Dis_Bar(bool dis);
    void Get_Card(Card& cd);
    void Destroy_Card(eng::Transform& a, bool is_destroy, bool check_die);
    eng::GameObject& Ins_Card(const std::string& id, eng::Vec3 start_pos, eng::Vec3 end_pos);
    eng::Vec3 Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild);
    std::string Find_idea();

    // --- feeding (flow/card_feed.cpp) ---
    void Eat_Food(int num);
    Card* Find_food();
    bool Food_Eated(int human_food);

    // --- fights (combat/card_fight.cpp) ---
    bool Check_Fight();
    bool Check_Fight_Full();
    void Start_Fight();
    eng::Vec3 Find_Fight_Pos(eng::Vec3 target_pos);
    void Hurted();

    // --- the enemy walk (combat/monster.cpp) ---
    // Gives an enemy card the walk that takes it toward the humans.
    void start_enemy_walk();
    // An enemy that chases `human` gives up on it (the human left the board).
    void forget_target(const Card& human);

    // --- selling and paying (progress/card_coin.cpp) ---
    void Sell_Card();
    void Buy_Card(int f);
    void Deposit_Coins(Card& chest);

    // --- conveniences ---
    // Tells the save this card's numbers, stack lists or timer bar changed (the numbers tell it themselves).
    void note_saved_change();
    // The same for a change of `cards` or `cards_id`, which also says which cards the stack now holds.
    void note_list_change();
    Card* parent_card() const;  // the card directly below, or none
    Card& root_card();
    void play(int sound);
    bool bar_shown() const;  // the timer bar object is active

    // --- decorations made when first needed (board/card_template.cpp knows how) ---
    // Most cards never show their frame, hit flash, fight marker, shadow or timer bar, so each is made,
    // hidden, the first time it is needed; until then its field above reads none.
    enum class Decoration { Frame, White, BattleIcon, Shadow, ProgressBar };
    using DecorationMaker = eng::GameObject* (*)(Card&, Decoration);
    DecorationMaker make_decoration = nullptr;
    // The decoration's object, made now if this card has none yet; none once the card's visuals are gone.
    eng::GameObject* decoration(Decoration d);
    // The decoration's object if it was made, without making it.
    eng::GameObject* made_decoration(Decoration d) const;
    // Hiding a decoration that was never made makes nothing.
    void show_decoration(Decoration d, bool shown);
};

}  // namespace fog
