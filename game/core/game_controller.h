#pragma once
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"
#include "game/core/advert_allowance.h"
#include "game/core/table.h"

namespace fog {

class Card;
class Buy_Btn;
class Publisher;
struct BoardArea;
struct ContentTables;
struct SceneValues;

// The one controller of the game scene: board bounds, card registries and counters, data tables, idea and
// task states and references to the scene's panels. Operations are grouped by subsystem:
// core/game_controller.cpp (start-up, registry, counters, storage, camera shake), flow/day_cycle.cpp,
// flow/game_over.cpp, flow/save_load.cpp (LoadData), flow/screen_controls.cpp, flow/screen_layout.cpp,
// progress/tasks.cpp.
class GameController : public eng::Behaviour {
  public:
    static GameController* instance;
    // The scene owns the controller; leaving the scene must not leave a dangling singleton behind.
    ~GameController() override {
        if (instance == this) instance = nullptr;
    }

    float max_x = 6.5f, max_y = 1.3f, min_x = -6.5f, min_y = -3.3f;
    // The bounds as the cards at rest last saw them: any change wakes every card (update()).
    std::array<float, 4> rest_bounds{};
    bool is_gameover = false;
    bool is_day_start = false;
    eng::Ref<eng::GameObject> camera_obj;
    bool isClick = false;
    eng::Ref<eng::GameObject> cover_card;
    eng::Ref<Card> click_card;
    float current_load_value = 0;
    float max_load_value = 60;
    int day_num = 1;
    int storage_level = 0;
    std::vector<eng::Ref<eng::GameObject>> bg;
    std::vector<eng::Ref<Card>> all_card_list;
    int had_card_value = 0;
    int all_card_value = 0;
    eng::Ref<eng::TextLabel> storage_text;
    std::vector<eng::Ref<Card>> food_card_list;
    std::vector<eng::Ref<Card>> baisc_card_list;
    int had_food_value = 0;
    int all_food_value = 0;
    eng::Ref<eng::TextLabel> food_text;
    eng::Ref<eng::TextLabel> day_text;
    eng::Ref<eng::TextLabel> coin_text;
    std::vector<eng::Ref<Card>> human_card_list;
    std::string card = "Card";  // template names
    std::string cardArray_new = "CardArrayNew";
    std::string card_dis_effect = "CardDisEffect";
    std::optional<Table> stackRule, textStr, arrayRule, fightStr, rewardStr;
    std::map<std::string, int> formula_prefs, task_prefs;
    std::vector<std::string> formula_list, task_list;
    std::vector<std::string> need_list, get_list;
    eng::Ref<eng::FillImage> Load_bar;
    std::vector<std::string> card_bg;       // pictures by kind 0..9
    std::vector<eng::Color> card_bg_color;  // their tint, same index
    std::vector<std::string> human_icon, middle_icon, enemy_icon, building_icon, tec_icon, basic_icon,
        location_icon, material_icon, food_icon, coin_icon;
    eng::Ref<eng::GameObject> cavans_mask, notice_day_end, notice_feed_end;
    eng::Ref<eng::TextLabel> blood_time_text;
    eng::Ref<eng::GameObject> notice_blood_moon, notice_card_beyond, text_card_beyond, notice_die,
        describle_notice, task_page;
    eng::Ref<eng::TextLabel> name_text, describle_text, price_text;
    std::string fog = "Fog";
    eng::Ref<eng::GameObject> task_notice;
    eng::Ref<eng::Animator> task_btn_anim;
    eng::Ref<eng::AudioSource> audio;
    std::vector<std::string> sounds{"button", "reward"};
    bool is_game_start = false;
    int time_scale = 1;
    eng::Ref<eng::TextLabel> time_scale_text;
    int coin_count = 0;
    // For the game-over summary: cards production made and the most villagers at once, this session.
    int cards_made = 0;
    int villagers_most = 0;
    eng::Ref<eng::TextLabel> game_over_summary;
    std::string last_note;  // text of the latest note risen from the board ("+3", "2 more coins needed")
    std::string die_id;
    eng::Vec3 die_pos{};
    std::vector<std::string> die_ids;
    std::vector<eng::Vec3> die_poss;
    eng::Ref<eng::GameObject> notice_one_die;
    std::string ad_Pre = "AdPre";
    bool describle_down = false;
    // The describe panel is a tooltip: it tells about this card or shop button, and closes by itself.
    eng::Ref<eng::GameObject> describle_subject;
    float describle_left = 0;  // seconds until it closes
    // The shop strip and sell area above the board: their scale, which the screen layout raises so they
    // stay big enough to press on a small screen, and the least height of their centres above the board.
    float strip_scale = 1;
    float strip_y_above = 0;
    float strip_half_width = 5.85f;  // at scale 1, from x = 0 to the far edge of the outermost item
    float strip_upper_rows = 0;      // at scale 1, how far the strip's top row sits above its first
    float strip_reach = 2.2f;        // how far above the board a dragged stack may rise: to the top row

    // The recipe keys of need_list, each split and sorted, for board/recipe_book.cpp's lookups; rebuilt when
    // need_list differs from `for_keys`.
    struct RecipeIndex {
        std::vector<std::string> for_keys;
        std::vector<std::vector<std::string>> sorted;
    };
    mutable RecipeIndex recipe_index;
    // Scene values not named as fields above (day length, fog groups, starter pack...).
    const SceneValues* scene_values = nullptr;
    // The checked data tables, loaded once by whoever builds the scenes; each scene copies what it plays.
    const ContentTables* content = nullptr;
    // Shows the developer spawn field (dev builds, or a setting in release builds).
    bool dev_tools = false;
    // Set by the scene builder; none in an offline scene (see publisher.h).
    Publisher* publisher = nullptr;

    // --- start-up, registry, counters (core/game_controller.cpp) ---
    void awake() override;
    void start() override;
    void update(float dt) override;
    void on_destroy_scene();
    bool wants_pointer() const override { return true; }
    void on_pointer_down(const eng::PointerEvent& e) override;
    // The table of that name from the checked content (Rule, English, Array, Fight, Reward).
    std::optional<Table> Init(const std::string& _locale);
    void Init_List();
    std::string Get(const std::string& key, const std::vector<std::string>& args = {}) const;
    void Add_Card_To_All(Card& cd);
    // Every card that enters play: made from the card template at `at`, heading for `spawn_pos` (where it
    // settles), initialised with its id and idea, and registered.
    Card& make_card(const std::string& id, eng::Vec3 at, eng::Vec3 spawn_pos,
                    const std::string& idea_id = "0");
    // Whether a point lies within the board's current bounds (edges included).
    bool on_board(eng::Vec3 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
    void Dis_Card_To_All(Card& cd, bool check_die);
    // Whether a card that counts against storage can still be sold for coins.
    bool Anything_To_Sell() const;
    // The board is sold down, or holds nothing more to sell: the sell prompt gives way to the next day.
    void Release_Sell_Prompt();
    void Update_text();
    // While a saved board is restored, the counters' texts are set once at the end, not for every card.
    bool restoring_board = false;
    void Check_Storage_Level();
    // Shows the background of the current storage level, and only that one.
    void Show_Board();
    void Shake_Camera();
    std::vector<std::string>* icon_set(int kind);

    // The publisher's operations, through the scene's publisher when it has one.
    void report(const std::string& evt, const std::string& datas = "");
    bool rewarded_ready();
    void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden);
    // A rewarded-advert control: reports the press, then shows the advert when one is ready (on_reward runs
    // in a later frame once the viewer earned it; it must check that its owner still lives) or calls
    // not_ready, which puts up the advert-not-ready note.
    void offer_rewarded(const std::string& press_evt, const std::string& datas,
                        std::function<void()> on_reward, const std::function<void()>& not_ready);
    // As above for a use the network caps per game day: once today's are used up, `used_up` runs instead
    // (it says so) and no advert shows; a watched one counts against today before on_reward runs.
    void offer_rewarded(RewardedUse use, const std::string& press_evt, const std::string& datas,
                        std::function<void()> on_reward, const std::function<void()>& not_ready,
                        const std::function<void()>& used_up);
    // Rewarded adverts of `use` the day still allows (day_num is the day: a day's end steps belong to
    // the day they lead into). An offline scene has no cap, and no advert either.
    int rewarded_left(RewardedUse use) const;
    AdvertAllowance adverts_today;

    // Notices: the first child carries the animator flag "Show".
    static void open_notice(eng::GameObject& notice);
    static void close_notice(eng::GameObject& notice);

    // --- day cycle and feeding (flow/day_cycle.cpp) ---
    void Click_Day_Load(bool spawn_fog);
    eng::Routine Day_Load();
    void Human_Eat(int human_num);
    void Human_Hugry_Die();
    void To_Sell_Card();
    void Ad_Skip_Sell();
    void Open_Next_Day_Notice(bool red_label);
    eng::RoutineId day_routine = 0;
    // The day has run out: its routine has ended with the bar full, and the day-end steps are under way.
    bool Day_Run_Out() const;
    // Every pause ends here: the day runs again unless it has run out or the game is over.
    void Resume_Day();
    // What the rewarded advert of Ad_Skip_Sell does once it has been watched.
    void Ad_Skip_Sell_Reward();

    // --- game over, revival, blood moon (flow/game_over.cpp) ---
    void Ad_To_Reborn();
    void No_Reborn();
    void Check_Gameover();
    void Show_GameOver();
    void Click_BloodMoon();
    // What the rewarded advert of Ad_To_Reborn does once it has been watched.
    void Ad_To_Reborn_Reward();

    // --- save and load (flow/save_load.cpp) ---
    void LoadData();

    // --- screen controls (flow/screen_controls.cpp) ---
    void Game_Stop();
    void Game_Continue();
    void Game_Restart();
    void Game_Quit();
    // The game-over summary's "New game": a fresh board straight away (the lost one is already gone).
    void Game_New();
    void Game_Quick();
    void Click_Task_Show();
    void Click_Task_Hide();
    void Describle_text_Update(Card& cd);
    void Describle_array_Update(Buy_Btn& btn);
    // Closes the describe panel (a card was dropped, its time ran out, the board was pressed).
    void Describle_Hide();
    // What of the world the board's part of the window shows now (the window less the interface bands); none
    // while nothing is laid out.
    std::optional<BoardArea> board_in_view() const;

    // --- screen layout (flow/screen_layout.cpp) ---
    // Tells the screen layout a card on the board may have moved, so it looks at the card until it rests.
    void watch_for_layout(Card& cd);

    // --- tasks (progress/tasks.cpp) ---
    void Task_upgrade(int num);
};

}  // namespace fog
