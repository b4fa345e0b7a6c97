#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "common/game_fixture.h"
#include "game/board/progress_bar.h"
#include "game/combat/fog.h"
#include "game/combat/fog_placement.h"
#include "game/flow/board_extras.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/save_file.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace {

using fog::Card;
using fogtest::GameFixture;

struct CardState {
    std::string id;
    std::vector<std::string> cards_id;
    int health, food_value, trans_count, price;
    float x, y;
    bool bar;
    float bar_current, bar_load;
};

std::vector<CardState> board(fog::GameController& gc) {
    std::vector<CardState> out;
    for (auto& ref : gc.all_card_list) {
        Card& c = *ref;
        const fog::ProgressBar* bar = c.bar_shown() ? c.progress_bar->get<fog::ProgressBar>() : nullptr;
        eng::Vec3 p = c.transform().position();
        out.push_back({c.objectID, c.cards_id, c.health, c.food_value, c.trans_count, c.price, p.x, p.y,
                       c.bar_shown(), bar ? bar->current_time : 0, bar ? bar->load_time : 0});
    }
    // The registry follows the file, where stacks come root first: compare the board, not the order.
    std::sort(out.begin(), out.end(), [](const CardState& a, const CardState& b) {
        return std::tie(a.id, a.x) < std::tie(b.id, b.x);
    });
    return out;
}

class SaveBoardTest : public GameFixture {
  protected:
    // A crowded board: the reader takes far more, but every card costs each frame until the board work lands.
    static constexpr size_t kBoardCards = 300;
    // The text of the save banner while it is shown, else "".
    std::string notice() {
        auto* w = fog::ExportSceneInfoToXML::instance;
        if (!w || !w->notice || !w->notice->active_self() || !w->notice_text) return "";
        return w->notice_text->text();
    }
    std::string save_path() { return (data_dir / "my.xml").string(); }
    void clear_starter_pack() {
        for (fog::CardArray* p : fog::board_packs(scene())) scene().destroy(p->game_object());
        frames(1);
    }
};

TEST_F(SaveBoardTest, ABoardComesBackAsItWasSaved) {
    start_game(5);
    clear_starter_pack();
    Card& villager = spawn("10050111505102", {-2, -1, 0});
    Card& bush = spawn("43010000000003", {2, -1, 0});
    stack(villager, bush);
    ASSERT_TRUE(bush.bar_shown()) << "the tutorial pair produces";
    Card& chest = spawn("60010000000005", {4, 0, 0});
    chest.price = 11;
    Card& food = spawn("51030500000005", {-4, 0, 0});
    food.udpateValues(food.trans_count, 0, 2);
    villager.health = 2;  // wounds stay when the day is resumed
    // Released by a fog: on the board, never registered.
    eng::GameObject& enemy_obj = scene().instantiate(gc().card, {0, 1, 0});
    Card& enemy = *enemy_obj.get<Card>();
    enemy.spawn_pos = {0, 1, 0};
    enemy.Init("30040011404101", "0");
    enemy.health = 3;
    frames(40);
    gc().day_num = 3;
    gc().current_load_value = 40.5f;
    gc().is_day_start = false;  // hold the board still while it is saved
    fog::ExportSceneInfoToXML::instance->ExportXML();
    auto before = board(gc());
    ASSERT_TRUE(std::filesystem::exists(save_path()));

    engine->load_scene_now("Game");
    gc().is_day_start = false;
    auto after = board(gc());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].id);
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].cards_id, before[i].cards_id);
        EXPECT_EQ(after[i].food_value, before[i].food_value);
        EXPECT_EQ(after[i].trans_count, before[i].trans_count);
        EXPECT_EQ(after[i].price, before[i].price);
        EXPECT_EQ(after[i].bar, before[i].bar);
        if (before[i].bar) {
            EXPECT_NEAR(after[i].bar_current, before[i].bar_current, 1e-3);
            EXPECT_NEAR(after[i].bar_load, before[i].bar_load, 1e-3);
        }
        EXPECT_EQ(after[i].health, before[i].health);
    }
    std::vector<Card*> enemies = fog::enemies_on_board(scene());
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->objectID, "30040011404101");
    EXPECT_EQ(enemies[0]->health, 3);
    EXPECT_EQ(count_of("30040011404101"), 0) << "a restored enemy is not the player's card";
    EXPECT_EQ(gc().day_num, 3);
    EXPECT_NEAR(gc().current_load_value, 40.5f, 1e-3);
    EXPECT_EQ(gc().coin_count, 11);
    EXPECT_TRUE(fog::board_packs(scene()).empty()) << "a restored board gets no starter pack";
}

TEST_F(SaveBoardTest, FogsAndUnopenedPacksComeBackWithWhatTheyHadLeft) {
    start_game(5);
    fog::CardArray* starter = fog::board_packs(scene()).at(0);
    starter->tap();
    starter->tap();
    const std::vector<std::string> starter_left = starter->id_list;
    frames(30);
    fog::Buy_Btn* shop = fog::shop_buttons(scene()).at(1);
    const std::string flag = shop->flag;
    eng::GameObject* bought = shop->Buy_Click();
    ASSERT_NE(bought, nullptr);
    fog::CardArray& pack = *bought->get<fog::CardArray>();
    pack.tap();
    const int bought_left = pack.card_num;
    ASSERT_GT(bought_left, 0);
    frames(30);
    eng::GameObject& fog_obj = fog::spawn_fog(gc(), {3, -1, 0}, 12);
    seconds(5);
    const float fog_left = fog_obj.get<fog::Fog>()->current_time;
    ASSERT_LT(fog_left, values().fog_countdown - 4);
    gc().is_day_start = false;
    fog::ExportSceneInfoToXML::instance->ExportXML();

    engine->load_scene_now("Game");
    frames(1);
    gc().is_day_start = false;
    std::vector<fog::CardArray*> packs = fog::board_packs(scene());
    ASSERT_EQ(packs.size(), 2u);
    fog::CardArray* new_pack = packs[0]->is_new ? packs[0] : packs[1];
    fog::CardArray* shop_pack = packs[0]->is_new ? packs[1] : packs[0];
    ASSERT_TRUE(new_pack->is_new);
    EXPECT_EQ(new_pack->id_list, starter_left);
    EXPECT_FALSE(shop_pack->is_new);
    EXPECT_EQ(shop_pack->shop_flag, flag);
    EXPECT_EQ(shop_pack->card_num, bought_left);
    EXPECT_FALSE(shop_pack->id_list.empty());
    fog::Fog* restored = nullptr;
    for (eng::GameObject* root : scene().roots())
        if (auto* f = root->get<fog::Fog>()) restored = f;
    ASSERT_NE(restored, nullptr) << "a pending fog is not skipped by Continue";
    EXPECT_EQ(restored->day_num, 12);
    EXPECT_NEAR(restored->current_time, fog_left, 0.06);
    EXPECT_EQ(count_of(values().fog_card_id), 1);

    // The restored fog still releases its group when its time runs out.
    gc().is_day_start = true;
    EXPECT_TRUE(run_until(static_cast<int>((fog_left + 2) * 60),
                          [&] { return !fog::enemies_on_board(scene()).empty(); }));
}

TEST_F(SaveBoardTest, AFileWithoutFogsOrPacksLoadsAsBefore) {
    const char* older = R"(<?xml version="1.0"?>
<gameObjects><scenes><current_time>10</current_time><day_num>4</day_num>
<gameObjects name="Card" asset="Card.template"><transform><position><x>1</x><y>0</y><z>0</z></position></transform>
<id_list><id10050111505102>10050111505102,999,3,1</id10050111505102></id_list>
<health>3</health><trans_count>999</trans_count><price>0</price><food_count>1</food_count></gameObjects>
</scenes></gameObjects>)";
    { std::ofstream(save_path()) << older; }
    start_game(5);
    ASSERT_EQ(gc().all_card_list.size(), 1u);
    EXPECT_EQ(gc().all_card_list[0]->health, 3);
    EXPECT_EQ(gc().day_num, 4);
    EXPECT_TRUE(fog::board_packs(scene()).empty());
    for (eng::GameObject* root : scene().roots()) EXPECT_EQ(root->get<fog::Fog>(), nullptr);
}

// The save as the writer built it straight from the live board before the flat snapshot, every number
// formatted from the cards themselves (floats as the XML library's writer had them).
fog::SaveFile direct_save(eng::Scene& scene, const fog::GameController& gc) {
    auto float_text = [](float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
        return ec == std::errc() ? std::string(buf, end) : std::string("0");
    };
    fog::SaveFile save;
    save.current_time = gc.current_load_value;
    save.day_num = gc.day_num;
    for (eng::GameObject* root : scene.root_objects()) {
        if (!root->active_self() || root->destroy_pending()) continue;
        const Card* c = root->name == gc.card ? root->get<Card>() : nullptr;
        if (!c) {
            fog::snapshot_board_extra(*root, save.fogs, save.packs);
            continue;
        }
        fog::SavedCard& sc = save.cards.emplace_back();
        sc.position = root->transform().position();
        if (c->bar_shown()) {
            const auto* bar = c->progress_bar->get<fog::ProgressBar>();
            sc.bar_list = {float_text(bar->current_time), float_text(bar->load_time),
                           std::to_string(bar->card_num)};
        }
        for (size_t i = 0; i < c->cards_id.size(); ++i) {
            std::string entry = c->cards_id[i];
            if (i < c->cards.size() && c->cards[i]) {
                const Card& at = *c->cards[i];
                entry += "," + std::to_string(at.trans_count) + "," + std::to_string(at.health) + "," +
                         std::to_string(at.food_value);
            }
            sc.id_list.push_back(entry);
        }
        sc.health = c->health;
        sc.trans_count = c->trans_count;
        sc.price = c->price;
        sc.food_count = c->food_value;
    }
    return save;
}

// The routine's saves go through the worker: what lands has the bytes the direct writer gives for the
// same board (a running bar, a stack, a fog and the starter pack on it), and the kept snapshot buffers,
// refilled for each save, follow the board as it shrinks and grows.
TEST_F(SaveBoardTest, TheWorkerWritesTheBytesOfTheDirectWriter) {
    start_game(5);
    Card& bush = spawn("43010000000003", {2, -1, 0});
    stack(spawn("10050111505102", {-2, -1, 0}), bush);
    Card& lone = spawn("51010100000002", {4, 0, 0});
    fog::spawn_fog(gc(), {3, -1, 0}, 12);
    seconds(1.3);
    gc().is_day_start = false;  // only the saves made here
    auto& writer = *fog::ExportSceneInfoToXML::instance;
    writer.Wait_Saves();
    auto file = [&] {
        std::ifstream in(save_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int before = writer.writes();
        // A time of seven digits: the bar's numbers keep their full text.
        ASSERT_TRUE(bush.bar_shown());
        auto* bar = bush.progress_bar->get<fog::ProgressBar>();
        bar->current_time = 2.718282f + static_cast<float>(round);
        bar->keep();
        const fog::SaveFile direct = direct_save(scene(), gc());
        ASSERT_EQ(direct.fogs.size(), 1u);
        ASSERT_EQ(direct.packs.size(), 1u);
        writer.Save_Later();
        writer.Wait_Saves();
        EXPECT_EQ(writer.writes(), before + 1);
        EXPECT_EQ(file(), fog::write_save_text(direct));
        if (round == 0) scene().destroy(lone.game_object());
        if (round == 1) spawn("71010000000001", {-4, 2, 0});
        frames(40);
    }
}

// A save reads again only the stacks, fogs and packs that changed since the last one. After each kind of
// change, alone and with no frame run after it, the file must hold the board as it is: the change reached
// its row.
TEST_F(SaveBoardTest, ASaveAfterEachKindOfChangeWritesTheBoardAsItIs) {
    start_game(5);
    clear_starter_pack();
    gc().is_day_start = false;  // only the saves made here
    Card& bush = spawn("43010000000003", {2, -1, 0});
    Card& villager = spawn("10050111505102", {-2, -1, 0});
    stack(villager, bush);
    Card& berry = spawn("51010100000002", {4, 0, 0});
    Card& rock = spawn("71010000000001", {-4, 2, 0});
    Card& wood = spawn("51010100000002", {-4, -2, 0});
    Card& stone = spawn("51010100000002", {0, 3, 0});
    stack(stone, wood);
    ASSERT_EQ(wood.cards_id.size(), 2u);
    auto& writer = *fog::ExportSceneInfoToXML::instance;
    auto file = [&] {
        std::ifstream in(save_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto saved_as_is = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const int before = writer.writes();
        writer.ExportXML();
        EXPECT_EQ(writer.writes(), before + 1);
        EXPECT_EQ(file(), fog::write_save_text(direct_save(scene(), gc())));
    };
    saved_as_is("the first save");
    Card* stacked = nullptr;
    eng::GameObject* fog_area = nullptr;
    eng::GameObject* bought = nullptr;
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a number of a card above its root", [&] { villager.health -= 1; }},
        {"a number of a root", [&] { bush.trans_count = 7; }},
        {"a lone card's food", [&] { --berry.food_value; }},
        {"a root moved",
         [&] {
             rock.transform().set_position({-5, 2.5f, 0});
         }},
        {"a root's bar",
         [&] {
             auto* bar = bush.progress_bar->get<fog::ProgressBar>();
             bar->current_time -= 0.25f;
             bar->keep();
         }},
        {"a card stacked",
         [&] {
             stacked = &spawn("51010100000002", {1, 1, 0});
             stack(*stacked, stone);
             ASSERT_EQ(wood.cards_id.size(), 3u);
         }},
        {"a number of the card just stacked", [&] { stacked->health -= 1; }},
        {"the top card freed",
         [&] {
             scene().destroy(stone.game_object());
             frames(1);
         }},
        {"a root hidden", [&] { wood.game_object().set_active(false); }},
        {"a root shown again", [&] { wood.game_object().set_active(true); }},
        {"a root sent under the others", [&] { scene().send_to_back(rock.game_object()); }},
        {"a card made",
         [&] {
             spawn("10050111505102", {1, -3, 0}, false);
         }},
        {"a stack taken apart",
         [&] {
             bush.Destroy_Card(bush.transform(), false, false);
             frames(1);
         }},
        {"a fog made",
         [&] {
             fog_area = &fog::spawn_fog(gc(), {3, -1, 0}, 12);
         }},
        {"a fog's time run down", [&] { fog_area->get<fog::Fog>()->current_time -= 1.5f; }},
        {"a pack bought",
         [&] {
             bought = fog::shop_buttons(scene()).at(1)->Buy_Click();
             ASSERT_NE(bought, nullptr);
         }},
        {"a card out of the pack",
         [&] {
             const int left = bought->get<fog::CardArray>()->card_num;
             bought->get<fog::CardArray>()->tap();
             ASSERT_EQ(bought->get<fog::CardArray>()->card_num, left - 1);
         }},
        {"the fog taken away",
         [&] {
             scene().destroy(*fog_area);
             frames(1);
         }},
    };
    for (const auto& [step, change] : changes) {
        change();
        saved_as_is(step);
        frames(30);  // and again once the board has run on it
        saved_as_is(step + ", later");
    }
}

// A card keeps its timer bar's numbers for the save. Through a bar's whole life (shown, counting down,
// paused, hidden, restarted, completed, its card used up, restored from a file) the save copied from what the
// cards keep must say what the bars themselves say.
TEST_F(SaveBoardTest, WhatCardsKeepForTheSaveFollowsTheirBars) {
    start_game(5);
    clear_starter_pack();
    gc().is_day_start = true;
    auto same = [&](const std::string& step) {
        SCOPED_TRACE(step);
        fog::SaveSnapshot kept, walked;
        fog::ExportSceneInfoToXML::walk_into(scene(), gc(), walked);
        fog::ExportSceneInfoToXML::snapshot_into(scene(), gc(), kept);
        EXPECT_EQ(fog::first_stack_difference(kept, walked), "");
        return walked;
    };
    // Compared at every frame, so no moment between two changes goes unseen.
    auto run = [&](double s, const std::string& step) {
        for (int f = 0; f < static_cast<int>(s * 60 + 0.5); ++f) {
            frames(1);
            same(step + ", frame " + std::to_string(f));
        }
    };
    auto bars = [](const fog::SaveSnapshot& s) {
        return std::count_if(s.stacks.begin(), s.stacks.end(), [](const auto& t) { return t.has_bar; });
    };
    Card& bush = spawn("43010000000003", {2, -1, 0});
    Card& villager = spawn("10050111505102", {-2, -1, 0});
    EXPECT_EQ(bars(same("nothing produces")), 0);
    stack(villager, bush);
    ASSERT_TRUE(bush.bar_shown());
    const float full = same("started").stacks.front().bar_current;
    run(3, "counting down");
    EXPECT_LT(same("counted down").stacks.front().bar_current, full - 2);

    press(villager.transform().position());  // picked up: the bar pauses but shows
    seconds(1);
    EXPECT_EQ(bars(same("paused")), 1);
    for (int i = 1; i <= 8; ++i) move(villager.transform().position() + eng::Vec3{-0.5f, 0, 0});
    release(villager.transform().position());
    frames(20);
    ASSERT_FALSE(bush.bar_shown());
    EXPECT_EQ(bars(same("taken off")), 0);
    stack(villager, bush);
    EXPECT_NEAR(same("restarted").stacks.front().bar_current, full, 0.1);

    // Three uses: each completion starts the next count, the last leaves the bush's stack gone.
    for (int use = 0; use < 3; ++use) {
        run(8.2, "use " + std::to_string(use));
    }
    EXPECT_EQ(count_of("43010000000003"), 0);
    EXPECT_EQ(bars(same("used up")), 0);

    // Hiding a whole stack and showing it again.
    Card& other = spawn("43010000000003", {4, 2, 0});
    stack(villager, other);
    ASSERT_TRUE(other.bar_shown());
    other.game_object().set_active(false);
    same("hidden");
    other.game_object().set_active(true);
    EXPECT_EQ(bars(same("shown again")), 1);
    // Taken apart but left on the board: its bar goes with its own children, the card stays.
    other.Destroy_Card(other.transform(), false, false);
    frames(1);
    EXPECT_EQ(bars(same("taken apart")), 0);

    // A bar restored from a file, with a card count that only a file gives it.
    gc().is_day_start = false;
    fog::SaveFile file;
    file.day_num = 2;
    file.current_time = 5;
    fog::SavedCard& sc = file.cards.emplace_back();
    sc.position = {1, 0, 0};
    sc.id_list = {"43010000000003,3,1,0", "10050111505102,999,3,1"};
    sc.bar_list = {"3.5", "8", "2"};
    sc.trans_count = 3;
    sc.health = 1;
    ASSERT_TRUE(fog::replace_file_durably(save_path(), fog::write_save_text(file), nullptr));
    engine->load_scene_now("Game");
    gc().is_day_start = false;
    const fog::SaveSnapshot restored = same("restored");
    ASSERT_EQ(restored.stacks.size(), 1u);
    EXPECT_TRUE(restored.stacks[0].has_bar);
    EXPECT_EQ(restored.stacks[0].bar_card_num, 2);
    EXPECT_FLOAT_EQ(restored.stacks[0].bar_current, 3.5f);
    gc().is_day_start = true;
    run(3.7, "restored");  // the restored count completes and forgets its card count
    const fog::SaveSnapshot done = same("restored, then done");
    EXPECT_TRUE(
        std::none_of(done.stacks.begin(), done.stacks.end(), [](const auto& t) { return t.bar_card_num; }));
}

TEST_F(SaveBoardTest, AnUnreadableFileFallsBackToTheLastGoodCopy) {
    start_game(5);
    clear_starter_pack();
    spawn("10050111505102", {-2, -1, 0});
    gc().is_day_start = false;
    fog::ExportSceneInfoToXML::instance->ExportXML();  // the first save
    spawn("43010000000003", {2, -1, 0});
    fog::ExportSceneInfoToXML::instance->ExportXML();  // the second keeps the first as the backup
    { std::ofstream(save_path(), std::ios::trunc) << "<gameObjects><scenes><current_ti"; }

    engine->load_scene_now("Game");
    ASSERT_EQ(gc().all_card_list.size(), 1u);
    EXPECT_EQ(gc().all_card_list[0]->objectID, "10050111505102");
    bool moved_aside = false;
    for (auto& e : std::filesystem::directory_iterator(data_dir))
        moved_aside |= e.path().filename().string().rfind("my.xml.broken-", 0) == 0;
    EXPECT_TRUE(moved_aside);
    // Written back before a single frame ran: leaving now keeps the restored board.
    std::string why;
    auto rewritten = fog::read_save_file(save_path(), nullptr, &why);
    ASSERT_TRUE(rewritten) << why;
    EXPECT_EQ(rewritten->cards.size(), 1u);
    EXPECT_EQ(notice(), "The last save was damaged; the one before it was restored.");
    seconds(7);
    EXPECT_EQ(notice(), "") << "the notice goes away on its own";
}

TEST_F(SaveBoardTest, AnUnreadableFileWithoutACopyStartsANewGame) {
    { std::ofstream(save_path()) << std::string(300, '\0'); }
    start_game(5);
    EXPECT_TRUE(gc().all_card_list.empty());
    EXPECT_EQ(fog::board_packs(scene()).size(), 1u);
    EXPECT_EQ(gc().day_num, 1);
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    EXPECT_EQ(notice(), "The save was damaged and could not be restored; a new game began.");
}

TEST_F(SaveBoardTest, ARestoredBoardIsSavedOnItsFirstFrame) {
    start_game(5);
    clear_starter_pack();
    spawn("10050111505102", {-2, -1, 0});
    gc().is_day_start = false;
    fog::ExportSceneInfoToXML::instance->ExportXML();
    std::filesystem::remove(save_path() + ".bak");
    engine->load_scene_now("Game");
    EXPECT_EQ(fog::ExportSceneInfoToXML::instance->writes(), 0);
    EXPECT_EQ(notice(), "") << "a sound save says nothing";
    frames(1);
    fog::ExportSceneInfoToXML::instance->Wait_Saves();
    EXPECT_EQ(fog::ExportSceneInfoToXML::instance->writes(), 1);
    seconds(3.1);
    fog::ExportSceneInfoToXML::instance->Wait_Saves();
    EXPECT_EQ(fog::ExportSceneInfoToXML::instance->writes(), 2) << "then every 3 s";
}

// The tallest stack play allows, on a crowded board: it loads, plays and saves again.
TEST_F(SaveBoardTest, TheTallestStackOnACrowdedBoardLoadsPlaysAndSaves) {
    fog::SaveFile big;
    big.day_num = 2;
    big.current_time = 10;
    fog::SavedCard tall;
    tall.id_list.assign(fog::kMaxStackHeight, "01000000000001,999,0,0");
    tall.position = {3, 1.3f, 0};
    big.cards.push_back(tall);
    fog::SavedCard wood;
    wood.id_list = {"71010000000001,999,0,0"};
    const size_t rest = kBoardCards - fog::kMaxStackHeight;
    for (size_t i = 0; i < rest; ++i) {
        wood.position = {-6 + 4.0f * static_cast<float>(i % 100) / 100,
                         -3 + 4.0f * static_cast<float>(i / 100) / (rest / 100 + 1), 0};
        big.cards.push_back(wood);
    }
    std::string why;
    ASSERT_TRUE(fog::replace_file_durably(save_path(), fog::write_save_text(big), &why)) << why;
    std::filesystem::remove(save_path() + ".bak");

    start_game(5);
    ASSERT_EQ(gc().all_card_list.size(), kBoardCards);
    EXPECT_EQ(notice(), "");
    seconds(1);
    EXPECT_EQ(gc().all_card_list.size(), kBoardCards);
    fog::ExportSceneInfoToXML::instance->Wait_Saves();
    auto saved = fog::read_save_file(save_path(), nullptr, &why);
    ASSERT_TRUE(saved) << why;
    ASSERT_EQ(saved->cards.size(), 1 + rest);
    size_t tallest = 0;
    for (const auto& c : saved->cards) tallest = std::max(tallest, c.id_list.size());
    EXPECT_EQ(tallest, fog::kMaxStackHeight);

    // One more coin does not make the tallest stack taller.
    fog::Card* root = first_of("01000000000001");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->cards.size(), fog::kMaxStackHeight);
    Card& coin = spawn("01000000000001", {5.5f, -1, 0});
    stack(coin, *root);
    EXPECT_EQ(root->cards.size(), fog::kMaxStackHeight);
    EXPECT_NE(&Card::Find_Parent(coin.transform()), &root->transform());
}

TEST_F(SaveBoardTest, NothingIsSavedBeforeTheFirstDayOrAfterTheGameEnds) {
    start_game(5);
    seconds(7);
    EXPECT_FALSE(std::filesystem::exists(save_path())) << "the starter pack is still closed";
    spawn("10050111505102", {-2, -1, 0});
    gc().is_day_start = true;
    gc().is_gameover = true;
    seconds(7);
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    gc().is_gameover = false;
    seconds(4);
    EXPECT_TRUE(std::filesystem::exists(save_path()));
}

}  // namespace

// A large mixed board, saved, loaded and saved again, gives the same bytes: the reader and the loader keep
// every card, id, stack, number, position and timer bar the writer put down, and the registry's counters.
TEST_F(SaveBoardTest, ALargeBoardSavedLoadedAndSavedAgainKeepsItsBytes) {
    struct Kind {
        std::vector<std::string> ids;
        int health, trans_count, price, food_count;
        bool bar;
    };
    const std::vector<Kind> kinds = {
        {{"43010000000003,3,0,0", "10050111505102,999,5,1", "51010100000002,1,0,1"}, 0, 3, 0, 0, true},
        {{"10050111505102,999,4,1"}, 4, 999, 0, 1, false},
        {{"71010000000001,999,0,0", "71010000000001,999,0,0", "71010000000001,999,0,0",
          "71010000000001,999,0,0"},
         0,
         999,
         0,
         0,
         false},
        {{"01000000000001,999,0,0", "01000000000001,999,0,0"}, 0, 999, 0, 0, false},
        {{"60010000000005,999,0,0"}, 0, 999, 17, 0, false},
        {{"51030500000005,999,0,2"}, 0, 999, 0, 2, false},
        {{"30040011404101,999,2,0"}, 2, 999, 0, 0, false},  // a fog's enemy: on the board, not the player's
    };
    fog::SaveFile generated;
    generated.day_num = 6;
    generated.current_time = 12.5f;
    for (int i = 0; i < 400; ++i) {
        const Kind& k = kinds[static_cast<size_t>(i * 7 % 11) % kinds.size()];
        fog::SavedCard c;
        // Apart from each other, so nothing pushes; quarter units, so every position reads back exactly.
        c.position = {static_cast<float>(i % 20) * 2.25f - 22, static_cast<float>(i / 20) * 3.5f - 35, 0};
        c.id_list = k.ids;
        c.health = k.health;
        c.trans_count = k.trans_count;
        c.price = k.price;
        c.food_count = k.food_count;
        if (k.bar) c.bar_list = {"4.25", "10", "0"};
        generated.cards.push_back(c);
    }
    const std::string text0 = fog::write_save_text(generated);
    std::string why;
    ASSERT_TRUE(fog::replace_file_durably(save_path(), text0, &why)) << why;
    start_game(5);
    // The first frame saved and moved the day on: load the generated file again, and save with no frame
    // between, so the board is exactly the file's.
    ASSERT_TRUE(fog::replace_file_durably(save_path(), text0, &why)) << why;
    auto load_and_save = [&] {
        engine->load_scene_now("Game");
        fog::ExportSceneInfoToXML::instance->ExportXML();
        std::ifstream in(save_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto counters = [&] {
        return std::vector<int>{static_cast<int>(gc().all_card_list.size()),
                                gc().coin_count,
                                gc().had_card_value,
                                gc().all_card_value,
                                gc().had_food_value,
                                gc().all_food_value};
    };
    const std::string text1 = load_and_save();
    const auto counted1 = counters();
    const auto board1 = board(gc());
    const std::string text2 = load_and_save();
    EXPECT_EQ(counters(), counted1);
    EXPECT_EQ(board(gc()).size(), board1.size());
    ASSERT_EQ(text2.size(), text1.size());
    EXPECT_TRUE(text2 == text1) << "first difference at byte "
                                << std::mismatch(text1.begin(), text1.end(), text2.begin()).first -
                                       text1.begin();

    // And the first save lost nothing of the generated board.
    auto saved = fog::parse_save_text(text1, nullptr, &why);
    ASSERT_TRUE(saved) << why;
    ASSERT_EQ(saved->cards.size(), generated.cards.size());
    EXPECT_EQ(saved->day_num, 6);
    EXPECT_FLOAT_EQ(saved->current_time, 12.5f);
    for (size_t i = 0; i < generated.cards.size(); ++i) {
        SCOPED_TRACE(i);
        const fog::SavedCard& a = generated.cards[i];
        const fog::SavedCard& b = saved->cards[i];
        EXPECT_EQ(b.id_list, a.id_list);
        EXPECT_EQ(b.position, a.position);
        EXPECT_EQ(std::tie(b.health, b.trans_count, b.food_count),
                  std::tie(a.health, a.trans_count, a.food_count));
        if (a.price) {
            EXPECT_EQ(b.price, a.price) << "a chest keeps its coins; other cards' prices follow their ids";
        }
        EXPECT_EQ(b.bar_list, a.bar_list);
    }
    size_t registered = 0;
    for (const auto& c : generated.cards)
        if (c.id_list[0][0] != '3') registered += c.id_list.size();
    EXPECT_EQ(static_cast<size_t>(counted1[0]), registered) << "every card of every stack but the enemies";
}
