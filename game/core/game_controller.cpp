/*
 * Keeps the scene's running totals of coins, food, storage and listed cards in step with the
 * board, and serves texts, notices, board bounds and rewarded adverts. A new card passes through
 * make_card into Add_Card_To_All and is taken off again by Dis_Card_To_All; the totals move by
 * each card's own values, so the two must mirror each other. Storage capacity picks the storage
 * level, which sets the bounds and the background. Tables have to be loaded before anything that
 * reads recipes or texts, which fixes the order in awake.
 */
#include "game/core/game_controller.h"

#include <algorithm>
#include <limits>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/content_check.h"
#include "game/core/fog_assert.h"
#include "game/core/publisher.h"
#include "game/core/tables.h"

namespace fog {

// Null until a controller has run awake; a later controller's awake replaces it.
GameController* GameController::instance = nullptr;

namespace {

// Compares by address and erases the first match, keeping the order of the rest. An item that is
// not listed changes nothing, so callers need not check first.
template <class T>
void remove_from(std::vector<eng::Ref<T>>& list, const T* item) {
    auto it =
        std::find_if(list.begin(), list.end(), [item](const eng::Ref<T>& r) { return r.get() == item; });
    if (it != list.end()) list.erase(it);
}

// Coins (0), enemies (3) and places (8) take no storage; icon_set shows the numbering. Adding and
// removing both ask this, or had_card_value would drift.
bool counts_in_storage(int kind) {
    return kind != 0 && kind != 3 && kind != 8;
}

const eng::Color kRed{1, 0, 0, 1};
const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

void GameController::awake() {
    is_game_start = false;
    instance = this;
    is_gameover = false;
    if (auto* engine = scene().services().engine) engine->set_target_frame_rate(60);
    formula_prefs.clear();
    task_prefs.clear();
    die_ids.clear();
    die_poss.clear();

    stackRule = Init("Rule");
    textStr = Init("English");
    arrayRule = Init("Array");
    fightStr = Init("Fight");
    rewardStr = Init("Reward");

    time_scale = 1;
    if (time_scale_text) time_scale_text->set_text("1X");
    // Needs stackRule, so it has to follow the table loading above.
    Init_List();
    LoadData();
    // A new game has no card yet: still show its board and counters rather than an empty screen.
    Show_Board();
    Update_text();
}

void GameController::start() {
    report("Game_Start");
    eng::Ref<GameController> self(this);
    // The target is the scale the object already has, so nothing visibly changes: the tween only
    // serves as a delay of 3 before is_game_start. The Ref covers a controller destroyed in the
    // meantime.
    scene().tweens().scale(game_object(), game_object().transform().local_scale(), 3.0f).on_complete([self] {
        if (self) self->is_game_start = true;
    });
}

void GameController::update(float) {
    // Cards at rest are not updated: a drag under way (any card may become its target) or new bounds
    // (cards outside them are pushed back) gives them work again. The controller is made before every card,
    // so they are woken in time for this frame's update.
    const std::array<float, 4> bounds{min_x, max_x, min_y, max_y};
    // A held card wakes the others every frame, while changed bounds do so once, because they are
    // remembered here.
    if (isClick || bounds != rest_bounds) {
        rest_bounds = bounds;
        scene().wake_resting();
    }
    if (!task_btn_anim) return;
    for (const auto& [key, state] : task_prefs)
        if (state == 2) task_btn_anim->set_bool("Jump", true);
}

void GameController::on_pointer_down(const eng::PointerEvent&) {
    Describle_Hide();
}

// Hands out a copy of the table; names must match exactly, case included. An unknown name, or
// missing content where asserts are off, gives nullopt, which Init_List and Get allow for.
std::optional<Table> GameController::Init(const std::string& _locale) {
    if (!FOG_ASSERT(content)) return std::nullopt;  // the scene builder hands the content over
    const std::pair<const char*, const Table*> tables[] = {{"Rule", &content->rule},
                                                           {"English", &content->english},
                                                           {"Array", &content->array},
                                                           {"Fight", &content->fight},
                                                           {"Reward", &content->reward}};
    for (const auto& [name, table] : tables)
        if (_locale == name) return *table;
    eng::log::warn(" -- cannot find locale {}", _locale);
    return std::nullopt;
}

// Both loops walk the same table in the same order, so need_list[i] and get_list[i] belong to one
// recipe. Sorting or erasing in just one of them would pair recipes with wrong results.
void GameController::Init_List() {
    if (!stackRule) return;
    for (const auto& [key, value] : *stackRule) need_list.push_back(key);
    for (const auto& [key, value] : *stackRule) get_list.push_back(value);
}

// A key without a text comes back as the key itself, so a missing entry shows on screen instead of
// failing. With args {"3", "5"}, "{0} of {1}" becomes "3 of 5"; without args, placeholders are
// left untouched.
std::string GameController::Get(const std::string& key, const std::vector<std::string>& args) const {
    const std::string* found = textStr ? textStr->find(key) : nullptr;
    std::string text = found ? *found : key;
    if (args.empty()) return text;
    // Numbered placeholders: "{0}" takes args[0]; anything else in braces stays as written.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t close = text.find('}', i);
            // Rules out "{}", which holds no number, and a brace that is never closed.
            if (close != std::string::npos && close > i + 1) {
                std::string digits = text.substr(i + 1, close - i - 1);
                // At most three digits keeps stoi far from overflow; "{1000}" is copied as plain
                // text.
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    digits.size() < 4) {
                    size_t n = static_cast<size_t>(std::stoi(digits));
                    // An index past the arguments, such as "{2}" with two of them, stays as
                    // written.
                    if (n < args.size()) {
                        out += args[n];
                        // The loop's own increment then steps past the brace. The inserted
                        // argument is not scanned again, so braces inside it stay literal.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += text[i];
    }
    return out;
}

// The card must be set up already, since its kind, id and values are read here. Registering it
// twice would count it twice.
void GameController::Add_Card_To_All(Card& cd) {
    all_card_list.emplace_back(&cd);
    cd.listed = true;
    watch_for_layout(cd);
    if (counts_in_storage(cd.flag)) had_card_value += 1;
    switch (cd.flag) {
        case 1:
            // Kind 1 cards with icon 12 or above take storage but are not listed as humans and
            // need no food.
            if (Card::Get_icon(cd.objectID) < 12) {
                human_card_list.emplace_back(&cd);
                // A high-water mark: Dis_Card_To_All does not lower it.
                villagers_most = std::max(villagers_most, static_cast<int>(human_card_list.size()));
                all_food_value += Card::Get_foodValue(cd.objectID);
            }
            break;
        case 0:
            coin_count += 1;
            if (coin_count == 20) Task_upgrade(14);
            break;
        case 4:
            baisc_card_list.emplace_back(&cd);
            break;
        case 5:
            // Food worth 0 stays out of the list. Removal needs no such test, as erasing an
            // unlisted card and subtracting 0 both change nothing.
            if (cd.food_value != 0) {
                food_card_list.emplace_back(&cd);
                had_food_value += cd.food_value;
            }
            break;
        case 6:
            // Such a card raises the capacity. A coin chest also counts its price as coins, so 7
            // loose coins and a chest priced 5 show as 12.
            all_card_value += cd.add_value;
            if (cd.objectID == ids::kCoinChest) coin_count += cd.price;
            break;
        default:
            break;
    }
    if (all_card_list.size() > 3 && task_btn_anim) task_btn_anim->game_object().set_active(true);
    report("Add_Card", cd.objectID + std::to_string(day_num));
    // While restoring_board is set the counters on screen lag behind the totals until the next
    // Update_text; awake makes one after LoadData.
    if (!restoring_board) Update_text();
    // Comes after the switch, which may just have raised the capacity.
    Check_Storage_Level();
}

// Undoes what Add_Card_To_All counted, so a total added there needs its counterpart here.
// check_die tells a death, which is recorded and announced, from a plain removal.
void GameController::Dis_Card_To_All(Card& cd, bool check_die) {
    remove_from(all_card_list, &cd);
    cd.listed = false;
    if (counts_in_storage(cd.flag)) had_card_value -= 1;
    eng::Vec3 pos = cd.transform().position();
    scene().instantiate(card_dis_effect, pos);

    if (cd.flag == 1 && Card::Get_icon(cd.objectID) <= 11) {
        remove_from(human_card_list, &cd);
        all_food_value -= Card::Get_foodValue(cd.objectID);
        // Cards of kinds 2 and 3 are told to drop this one as a target, since it is leaving play.
        for (auto it = all_card_list.rbegin(); it != all_card_list.rend(); ++it) {
            Card* other = it->get();
            if (!other || (other->flag != 2 && other->flag != 3)) continue;
            other->forget_target(cd);
        }
        if (check_die) {
            die_id = cd.objectID;
            // die_ids and die_poss grow together, so the same index in both describes one death.
            die_ids.push_back(cd.objectID);
            if (notice_one_die) open_notice(*notice_one_die);
            // Also read at the end of this call: a death can thereby let the sell prompt be
            // released at once.
            is_day_start = false;
            die_pos = pos;
            die_poss.push_back(pos);
        }
    } else {
        switch (cd.flag) {
            case 0:
                coin_count -= 1;
                break;
            case 4:
                remove_from(baisc_card_list, &cd);
                break;
            case 5:
                remove_from(food_card_list, &cd);
                had_food_value -= cd.food_value;
                break;
            case 6:
                all_card_value -= cd.add_value;
                if (cd.objectID == ids::kCoinChest) coin_count -= cd.price;
                break;
            default:
                break;
        }
    }
    Update_text();
    report("Dis_Card", cd.objectID + std::to_string(day_num));

    // The sell prompt closes once the day bar is full and the cards fit again, or nothing sellable
    // is left. With capacity 31, 32 counted cards keep it open and the removal that makes 31
    // releases it.
    bool day_ran_out = Load_bar && Load_bar->fill_amount() == 1.0f;
    if (!is_day_start && day_ran_out && text_card_beyond && text_card_beyond->active_self() &&
        (all_card_value >= had_card_value || !Anything_To_Sell()))
        Release_Sell_Prompt();
}

bool GameController::Anything_To_Sell() const {
    // Humans and wild animals count against storage but fetch nothing: a board of only those (its tent
    // sold) could never be sold down.
    for (const auto& ref : all_card_list) {
        const Card* c = ref.get();
        // A card already marked for destruction may still be listed, and must not keep the prompt
        // open.
        if (c && counts_in_storage(c->flag) && c->price != 0 && !c->game_object().destroy_pending())
            return true;
    }
    return false;
}

void GameController::Release_Sell_Prompt() {
    if (text_card_beyond) text_card_beyond->set_active(false);
    eng::GameObject* shown = nullptr;
    // Day 30 shows "1" and is the last of the countdown; days 31 to 33 turn the day text red and
    // open the blood moon notice instead.
    if (day_num <= 30) {
        if (blood_time_text) blood_time_text->set_text(std::to_string(31 - day_num));
        shown = notice_feed_end.get();
    } else if (day_num > 33) {
        // Past the blood moon every day starts as an ordinary one, with its daily fog.
        if (blood_time_text) blood_time_text->game_object().set_active(false);
        shown = notice_feed_end.get();
    } else {
        if (day_text) day_text->color = kRed;
        shown = notice_blood_moon.get();
    }
    if (shown) open_notice(*shown);
}

// Both warnings need a strict shortfall: 4/4 stays white, 3/4 food turns red. Food compares what
// is held with what is needed, storage what is held with what fits.
void GameController::Update_text() {
    if (food_text) {
        bool short_of_food = had_food_value < all_food_value;
        food_text->set_text(std::to_string(had_food_value) + "/" + std::to_string(all_food_value) +
                            Get(short_of_food ? "bar_food_2" : "bar_food_1"));
        food_text->color = short_of_food ? kRed : kWhite;
    }
    if (storage_text) {
        bool over = all_card_value < had_card_value;
        storage_text->set_text(std::to_string(had_card_value) + "/" + std::to_string(all_card_value) +
                               Get(over ? "bar_storage_2" : "bar_storage_1"));
        storage_text->color = over ? kRed : kWhite;
    }
    if (coin_text) coin_text->set_text(std::to_string(coin_count));
}

void GameController::Check_Storage_Level() {
    struct Level {
        int max_capacity;
        float max_x, max_y, min_x, min_y;
    };
    // Each max_capacity is inclusive and the next row starts one above it: up to 31, 32 to 61, 62
    // to 99, 100 to 159. A capacity of 70 picks the third row, with x bounds of ±10.1. Above 159
    // no row matches and the bounds stay as they are.
    static constexpr Level levels[4] = {
        {31, 6.5f, 1.3f, -6.5f, -3.3f},
        {61, 8.3f, 2.2f, -8.3f, -4.3f},
        {99, 10.1f, 3.5f, -10.1f, -5.3f},
        {159, 12.0f, 4.4f, -12.0f, -6.4f},
    };
    int c = all_card_value;
    for (int level = 0; level < 4; ++level) {
        int low = level == 0 ? INT32_MIN : levels[level - 1].max_capacity + 1;
        if (c >= low && c <= levels[level].max_capacity) {
            // The level rises but is not lowered here, so losing capacity does not shrink the
            // board under its cards. An equal level sets its bounds again.
            if (storage_level <= level) {
                const Level& l = levels[level];
                storage_level = level;
                max_x = l.max_x;
                max_y = l.max_y;
                min_x = l.min_x;
                min_y = l.min_y;
                scene().wake_resting();  // cards now outside the bounds are pushed back this frame
            }
            break;
        }
    }
    Show_Board();
}

void GameController::Show_Board() {
    if (storage_level < 0 || storage_level >= static_cast<int>(bg.size())) return;
    auto& shown = bg[static_cast<size_t>(storage_level)];
    // A background already on is left alone, which keeps the call from every added card cheap.
    // Otherwise all are switched off first, so one remains.
    if (shown && !shown->active_self()) {
        for (auto& b : bg)
            if (b) b->set_active(false);
        shown->set_active(true);
    }
}

void GameController::Shake_Camera() {
    if (!camera_obj) return;
    const eng::Engine* engine = scene().services().engine;
    // Either comfort setting is enough to stop the shake; without an engine there are none to ask
    // and it runs.
    if (engine && (!engine->comfort().camera_shake || engine->comfort().reduced_motion)) return;
    eng::Ref<eng::GameObject> cam = camera_obj;
    eng::Vec3 home = cam->transform().position();
    eng::Scene* sc = &scene();
    // The camera is moved back to where it stood before the shake, so no leftover offset remains.
    sc->tweens().shake_position(*cam, 0.2f, 0.15f, 10, 90, true).on_complete([cam, home, sc] {
        if (cam) sc->tweens().move(*cam, home, 0.1f);
    });
}

// Points into the controller's own lists, so it lasts no longer than the controller. Unknown kinds
// give null, which callers must test.
std::vector<std::string>* GameController::icon_set(int kind) {
    switch (kind) {
        case 0:
            return &coin_icon;
        case 1:
            return &human_icon;
        case 2:
            return &middle_icon;
        case 3:
            return &enemy_icon;
        case 4:
            return &basic_icon;
        case 5:
            return &food_icon;
        case 6:
            return &building_icon;
        case 7:
            return &material_icon;
        case 8:
            return &location_icon;
        case 9:
            return &tec_icon;
        default:
            return nullptr;
    }
}

// Only the first child is searched for an Animator; a notice without one is still activated, just
// without "Show" being set.
void GameController::open_notice(eng::GameObject& notice) {
    notice.set_active(true);
    if (notice.transform().child_count() > 0)
        if (auto* anim = notice.transform().child(0)->game_object().get<eng::Animator>())
            anim->set_bool("Show", true);
}

// Only clears "Show"; the notice object itself stays active after this call.
void GameController::close_notice(eng::GameObject& notice) {
    if (notice.transform().child_count() > 0)
        if (auto* anim = notice.transform().child(0)->game_object().get<eng::Animator>())
            anim->set_bool("Show", false);
}

Card& GameController::make_card(const std::string& id, eng::Vec3 at, eng::Vec3 spawn_pos,
                                const std::string& idea_id) {
    Card* c = scene().instantiate(card, at).get<Card>();
    FOG_ASSERT(c);  // the card template carries a Card
    c->spawn_pos = spawn_pos;
    // Must precede Add_Card_To_All, which files the card by its kind and adds up its values.
    c->Init(id, idea_id);
    Add_Card_To_All(*c);
    return *c;
}

void GameController::report(const std::string& evt, const std::string& datas) {
    if (publisher) publisher->report(evt, datas);
}

bool GameController::rewarded_ready() {
    return publisher && publisher->rewarded_ready();
}

void GameController::show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) {
    // Neither callback runs in this case. offer_rewarded turns to not_ready before it gets here,
    // as rewarded_ready is false without a publisher.
    if (!publisher) return;
    // The reward can be earned while the advert still covers a frozen board: it is granted once the board
    // runs again, never behind the advert. The controller lives as long as its scene, whose queue this is.
    eng::Ref<GameController> self(this);
    auto granted = [self, on_reward = std::move(on_reward)] {
        if (!self) return;
        eng::Scene& sc = self->scene();
        if (sc.frozen())
            sc.when_thawed(on_reward);
        else
            on_reward();
    };
    publisher->show_rewarded(std::move(granted), std::move(on_hidden));
}

int GameController::rewarded_left(RewardedUse use) const {
    // Unlimited rather than 0, so a game without a publisher ends in not_ready and not in used_up.
    if (!publisher) return std::numeric_limits<int>::max();
    // Uses are counted against day_num. The floor keeps a cap of 3 with 4 uses at 0 instead of -1.
    return std::max(0, publisher->daily_cap(use) - adverts_today.used(use, day_num));
}

void GameController::offer_rewarded(RewardedUse use, const std::string& press_evt, const std::string& datas,
                                    std::function<void()> on_reward, const std::function<void()>& not_ready,
                                    const std::function<void()>& used_up) {
    // The press is reported here because this path skips the other overload, which reports it
    // otherwise; each press is thus reported once.
    if (rewarded_left(use) <= 0) {
        report(press_evt, datas);
        used_up();
        return;
    }
    eng::Ref<GameController> self(this);
    offer_rewarded(
        press_evt, datas,
        [self, use, on_reward = std::move(on_reward)] {
            // Counted when the reward is granted, not at the press, so an advert that earns
            // nothing uses up nothing. It precedes on_reward, which therefore sees the lowered
            // remainder.
            if (self) self->adverts_today.count(use, self->day_num, self->scene().services().prefs);
            on_reward();
        },
        not_ready);
}

// The variant without a daily limit. The press is reported even when no advert is ready, and
// on_reward runs only through the publisher's reward callback, not when the advert is merely
// hidden.
void GameController::offer_rewarded(const std::string& press_evt, const std::string& datas,
                                    std::function<void()> on_reward, const std::function<void()>& not_ready) {
    report(press_evt, datas);
    if (!rewarded_ready()) {
        not_ready();
        return;
    }
    show_rewarded(
        [on_reward = std::move(on_reward)] {
            eng::log::debug("on reward callback ");
            on_reward();
        },
        [] { eng::log::debug("on reward hiden callback "); });
}

}  // namespace fog
