/*
 * Checks how a board becomes save text, how that text is read back and refused, and how it reaches
 * the disk. Small builders such as sample() make boards that the tests write out, alter as text
 * and parse again; a read yields either a board or a reason in `why`. The expected bytes come from
 * a second writer built here directly on pugixml, so the writer under test is not its own judge.
 * Snapshots and deltas are compared by turning them into a SaveFile and then into text. Tests that
 * touch the disk work in a temporary directory with the process id in its name and remove it when
 * they finish.
 */
#include "game/flow/save_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "game/core/table.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/save_snapshot.h"
#include "game/flow/save_worker.h"

namespace {

using fog::SavedCard;
using fog::SaveFile;

// Two root cards, chosen to differ in what the writer must handle: the first has no bar, the
// second has one and carries three entries. An entry is an id followed by three numbers, or an id
// alone like the top one here. The bottom entry's numbers appear again in the card's own fields:
// "10050111505102,999,5,1" goes with trans_count 999, health 5 and food_count 1. Many tests search
// the written text for these exact values, so a change here breaks their replacements as well.
SaveFile sample() {
    SaveFile s;
    s.current_time = 40.5f;
    s.day_num = 3;
    SavedCard human;
    human.position = {1.5f, -2, 0};
    human.id_list = {"10050111505102,999,4,1"};
    human.health = 4;
    human.trans_count = 999;
    human.food_count = 1;
    SavedCard stack;
    stack.position = {-3.25f, 0.5f, 0.05f};
    stack.id_list = {"10050111505102,999,5,1", "43010000000003,2,0,0", "51010100000002"};
    stack.bar_list = {"4", "10", "0"};
    stack.health = 5;
    stack.trans_count = 999;
    stack.food_count = 1;
    s.cards = {human, stack};
    return s;
}

// Knows exactly the three ids that sample() uses, so a changed digit in one of them gives an id
// the reader has to refuse.
fog::Table names() {
    fog::Table t;
    for (const char* id : {"10050111505102", "43010000000003", "51010100000002"}) t.add(id, "x");
    return t;
}

TEST(SaveFileTest, RoundTripKeepsEveryField) {
    fog::Table n = names();
    std::string why;
    // The writer's text goes straight back into the reader. On a refusal `why` holds the reason,
    // which the assertion prints.
    auto back = fog::parse_save_text(fog::write_save_text(sample()), &n, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_FLOAT_EQ(back->current_time, 40.5f);
    EXPECT_EQ(back->day_num, 3);
    ASSERT_EQ(back->cards.size(), 2u);
    EXPECT_EQ(back->cards[0].position, (eng::Vec3{1.5f, -2, 0}));
    // The writer leaves the bar element out for a card without a bar, and reading that back must
    // give an empty list, not three empty texts.
    EXPECT_TRUE(back->cards[0].bar_list.empty());
    EXPECT_EQ(back->cards[1].id_list, sample().cards[1].id_list);
    EXPECT_EQ(back->cards[1].bar_list, (std::vector<std::string>{"4", "10", "0"}));
    EXPECT_EQ(back->cards[0].health, 4);
}

// Adds two fogs and both kinds of pack to the sample: one described by a flag and a card count,
// the other marked is_new and described by its list of ids. The values 12, 17.25, 3 and "2" occur
// once in their elements, so a test can find each element by its full text and alter that one
// alone.
SaveFile with_fogs_and_packs() {
    SaveFile s = sample();
    s.fogs = {{{2, -1, 0}, 12, 17.25f}, {{-4, 0.5f, 0}, 31, 40}};
    fog::SavedPack bought;
    bought.position = {-3, -2, 0};
    bought.flag = "2";
    bought.card_num = 3;
    fog::SavedPack starter;
    starter.position = {0, 0, 0};
    starter.is_new = true;
    starter.id_list = {"43010000000003", "51010100000002"};
    s.packs = {bought, starter};
    return s;
}

TEST(SaveFileTest, FogsAndPacksRoundTrip) {
    fog::Table n = names();
    std::string why;
    auto back = fog::parse_save_text(fog::write_save_text(with_fogs_and_packs()), &n, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->cards.size(), 2u);
    ASSERT_EQ(back->fogs.size(), 2u);
    EXPECT_EQ(back->fogs[0].day_num, 12);
    EXPECT_FLOAT_EQ(back->fogs[0].current_time, 17.25f);
    EXPECT_EQ(back->fogs[1].position, (eng::Vec3{-4, 0.5f, 0}));
    ASSERT_EQ(back->packs.size(), 2u);
    EXPECT_FALSE(back->packs[0].is_new);
    EXPECT_EQ(back->packs[0].flag, "2");
    EXPECT_EQ(back->packs[0].card_num, 3);
    EXPECT_TRUE(back->packs[1].is_new);
    EXPECT_EQ(back->packs[1].id_list, with_fogs_and_packs().packs[1].id_list);
}

TEST(SaveFileTest, BrokenFogsAndPacksRefuseTheFile) {
    const std::string good = fog::write_save_text(with_fogs_and_packs());
    // Each pair turns one sound element into a bad one: a word for a number, a negative time, a
    // pack of zero cards, an empty flag, an id missing from the table. The last one looks for a
    // plain <id> element, which matches the starter pack and not the cards, whose entries sit in
    // elements named "id" plus the digits.
    const std::pair<std::string, std::string> cuts[] = {
        {"<day_num>12</day_num>", "<day_num>twelve</day_num>"},
        {"<current_time>17.25</current_time>", "<current_time>-1</current_time>"},
        {"<card_num>3</card_num>", "<card_num>0</card_num>"},
        {"<flag>2</flag>", "<flag></flag>"},
        {"<id>43010000000003</id>", "<id>43019999999999</id>"},
    };
    fog::Table n = names();
    for (const auto& [from, to] : cuts) {
        std::string text = good;
        // Without this check a change in the writer's format would make the replace work on a
        // position that was not found, and the case would no longer test what it names.
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        // Declared inside the loop so that a reason left by the previous case cannot satisfy the
        // check that this refusal gave one.
        std::string why;
        EXPECT_FALSE(fog::parse_save_text(text, &n, &why)) << to;
        EXPECT_FALSE(why.empty());
    }
}

TEST(SaveFileTest, WritesTheLayoutOfTheFile) {
    std::string text = fog::write_save_text(sample());
    // An entry's element is named "id" plus its digits because an XML name may not start with a
    // digit. The bar elements belong to the second card, the only one of the two with a bar.
    for (const char* part :
         {"<gameObjects>", "<scenes>", "<current_time>40.5</current_time>", "<day_num>3</day_num>",
          "<gameObjects name=\"Card\" asset=", "<id10050111505102>10050111505102,999,4,1<",
          "<bar_current>4</bar_current>", "<bar_max>10</bar_max>", "<bar_card_num>0</bar_card_num>",
          "<food_count>1</food_count>", "<x>-3.25</x>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // In a card element the bar comes first, the four numbers last.
    size_t second = text.find("<gameObjects name", text.find("<gameObjects name") + 1);
    EXPECT_LT(text.find("<bar_list>", second), text.find("<transform>", second));
    EXPECT_LT(text.find("<id_list>", second), text.find("<health>", second));
}

// The document as the XML library wrote it before the buffered writer: saves must keep these bytes.
std::string reference_text(const SaveFile& save) {
    // Seven significant digits in general form, independent of the locale: 40.5 gives "40.5" and
    // 1.0e-7 gives "1e-07". Changing the precision here would change the bytes expected for every
    // number that needs all seven digits.
    auto float_text = [](float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
        return ec == std::errc() ? std::string(buf, end) : std::string("0");
    };
    // The text is stored raw in a node and escaped by the library when the document is saved, so
    // characters such as & and < must be handed over unescaped.
    auto add_text = [](pugi::xml_node parent, const char* name, const std::string& text) {
        parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
    };
    pugi::xml_document doc;
    pugi::xml_node scenes = doc.append_child("gameObjects").append_child("scenes");
    add_text(scenes, "current_time", float_text(save.current_time));
    add_text(scenes, "day_num", std::to_string(save.day_num));
    for (const SavedCard& c : save.cards) {
        pugi::xml_node e = scenes.append_child("gameObjects");
        e.append_attribute("name") = "Card";
        e.append_attribute("asset") = "Card.template";
        // A bar is written only when all three of its texts are there; any other length leaves the
        // element out altogether.
        if (c.bar_list.size() == 3) {
            pugi::xml_node bar = e.append_child("bar_list");
            add_text(bar, "bar_current", c.bar_list[0]);
            add_text(bar, "bar_max", c.bar_list[1]);
            add_text(bar, "bar_card_num", c.bar_list[2]);
        }
        pugi::xml_node pos = e.append_child("transform").append_child("position");
        add_text(pos, "x", float_text(c.position.x));
        add_text(pos, "y", float_text(c.position.y));
        add_text(pos, "z", float_text(c.position.z));
        pugi::xml_node ids = e.append_child("id_list");
        for (const std::string& entry : c.id_list) {
            // For an entry without a comma, find gives npos and substr returns the whole text, so
            // "51010100000002" goes into an element named id51010100000002.
            std::string id = entry.substr(0, entry.find(','));
            add_text(ids, ("id" + id).c_str(), entry);
        }
        add_text(e, "health", std::to_string(c.health));
        add_text(e, "trans_count", std::to_string(c.trans_count));
        add_text(e, "price", std::to_string(c.price));
        add_text(e, "food_count", std::to_string(c.food_count));
    }
    // Two spaces of indent and the default format, which also puts the XML declaration on top.
    // Both are part of the bytes being compared.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

TEST(SaveFileTest, BytesAreThoseOfTheXmlLibraryWriter) {
    // The empty SaveFile checks the text of a board with no cards. The boards in this test hold no
    // fogs or packs, since reference_text does not write those.
    std::vector<SaveFile> boards{sample(), SaveFile{}};
    SaveFile odd = sample();  // text the library escapes, and numbers at the ends of their formats
    odd.current_time = -1.0e-9f;
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int before the minus is applied.
    odd.day_num = -2147483647 - 1;
    odd.cards[0].position = {123456789.0f, -0.1f, 3.4e38f};
    // The literal is split in two because a hexadecimal escape takes in all the hex digits after
    // it: \x01 followed directly by 8 would be read as one larger character code.
    odd.cards[0].id_list.push_back(
        "1&2<3>4\"5'6\t7\x01"
        "8,9");
    odd.cards[1].bar_list = {"a&b", "<", "\x1f"};
    odd.cards[1].price = 2147483647;
    boards.push_back(odd);
    SaveFile big;  // a generated board of many stacks
    // The fixed seed makes the engine deliver the same sequence on each run, so a board that fails
    // can be made again.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coord(-60, 60);
    for (int i = 0; i < 300; ++i) {
        SavedCard c;
        c.position = {coord(rng), coord(rng), coord(rng) / 100};
        // Stacks hold one to seven cards, every third one has a bar, and health runs from -150 to
        // 149, so lengths and signs vary within one file.
        for (int k = 0; k < 1 + i % 7; ++k)
            c.id_list.push_back("4301000000000" + std::to_string(k) + ",2,0," + std::to_string(i));
        if (i % 3 == 0) c.bar_list = {std::to_string(coord(rng)), "10", std::to_string(i % 4)};
        c.health = i - 150;
        c.trans_count = i;
        c.food_count = i % 5;
        big.cards.push_back(c);
    }
    boards.push_back(big);
    for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_EQ(fog::write_save_text(boards[i]), reference_text(boards[i])) << "board " << i;
    // Starting from a string that is not empty shows that append_save_text adds at the end and
    // leaves the earlier contents in place.
    std::string appended = "kept";
    fog::append_save_text(sample(), appended);
    EXPECT_EQ(appended, "kept" + reference_text(sample()));
}

// Opened as binary so that the bytes compared are those on disk, without any translation of line
// ends.
std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample board as the main thread copies it: a lone villager, and a stack with its bar shown whose
// top id has no card behind it.
fog::SaveSnapshot sample_snapshot(int day = 3) {
    fog::SaveSnapshot s;
    s.current_time = 40.5f;
    s.day_num = day;
    fog::SnapshotStack& human = s.add_stack({1.5f, -2, 0});
    human.health = 4;
    human.trans_count = 999;
    human.food_count = 1;
    s.add_card("10050111505102", 999, 4, 1);
    fog::SnapshotStack& stack = s.add_stack({-3.25f, 0.5f, 0.05f});
    stack.has_bar = true;
    stack.bar_current = 4;
    stack.bar_max = 10;
    stack.bar_card_num = 0;
    stack.health = 5;
    stack.trans_count = 999;
    stack.food_count = 1;
    s.add_card("10050111505102", 999, 5, 1);
    s.add_card("43010000000003", 2, 0, 0);
    s.add_card("51010100000002");
    return s;
}

// Converts into a fresh SaveFile, so the text depends on the snapshot alone. That makes it the
// yardstick for results that come through reused buffers or from the worker.
std::string snapshot_text(const fog::SaveSnapshot& snap) {
    SaveFile f;
    fog::save_file_of(snap, f);
    return fog::write_save_text(f);
}

TEST(SaveSnapshotTest, BecomesTheSaveFileItStandsFor) {
    SaveFile got;
    fog::save_file_of(sample_snapshot(), got);
    EXPECT_EQ(fog::write_save_text(got), reference_text(sample()));

    // Numbers at the ends of their formats come out as the library's writer wrote them.
    fog::SaveSnapshot odd;
    odd.current_time = -1.0e-9f;
    odd.day_num = -2147483647 - 1;
    fog::SnapshotStack& st = odd.add_stack({123456789.0f, -0.1f, 3.4e38f});
    st.has_bar = true;
    st.bar_current = 1.234567f;
    st.bar_max = 1.0e-7f;
    st.bar_card_num = -7;
    st.price = 2147483647;
    odd.add_card("43010000000003", -2147483647 - 1, 2147483647, -1);
    // A card with an empty id and no numbers must come out as an empty entry, with no commas
    // added.
    odd.add_card("");
    // `got` still holds the two cards of the first conversion, so the size check of one below also
    // shows that a conversion replaces the old cards.
    fog::save_file_of(odd, got);
    ASSERT_EQ(got.cards.size(), 1u);
    const fog::SavedCard& c = got.cards[0];
    EXPECT_EQ(c.bar_list, (std::vector<std::string>{"1.234567", "1e-07", "-7"}));
    // The entry lists its numbers in the order they were given to add_card, here the smallest int,
    // the largest int and -1, each in plain decimal form.
    EXPECT_EQ(c.id_list, (std::vector<std::string>{"43010000000003,-2147483648,2147483647,-1", ""}));
    EXPECT_EQ(c.price, 2147483647);
    EXPECT_EQ(c.position, (eng::Vec3{123456789.0f, -0.1f, 3.4e38f}));
    EXPECT_EQ(got.day_num, odd.day_num);
    EXPECT_EQ(got.current_time, odd.current_time);
}

// The worker keeps one SaveFile and the main thread refills kept snapshots: a small board after a large
// one must leave nothing of the large one behind, in either buffer.
TEST(SaveSnapshotTest, KeptBuffersCarryNothingOver) {
    fog::SaveSnapshot big;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-60, 60);
    for (int i = 0; i < 200; ++i) {
        fog::SnapshotStack& s = big.add_stack({coord(rng), coord(rng), 0});
        s.has_bar = i % 2 == 0;
        s.bar_current = coord(rng);
        s.health = i;
        for (int k = 0; k < 1 + i % 5; ++k) big.add_card("4301000000000" + std::to_string(k), k, i, 2);
    }
    // The fog and the pack are there to be left behind: the small board has neither, so if one
    // turned up in `kept` later it would have come from here.
    big.fogs = {{{2, -1, 0}, 12, 17.25f}};
    fog::SavedPack pack;
    pack.is_new = true;
    pack.id_list = {"43010000000003"};
    big.packs = {pack};

    SaveFile kept;
    fog::save_file_of(big, kept);
    // Copying the large snapshot and clearing it gives a used snapshot, as opposed to one just
    // constructed, which is the state the next refill starts from.
    fog::SaveSnapshot small = big;
    small.clear();
    EXPECT_TRUE(small.stacks.empty() && small.cards.empty() && small.ids.empty() && small.fogs.empty() &&
                small.packs.empty());
    small.day_num = 9;
    small.add_stack({1, 1, 0}).health = 3;
    small.add_card("51010100000002", 1, 3, 0);
    fog::save_file_of(small, kept);
    EXPECT_EQ(fog::write_save_text(kept), snapshot_text(small));
    // The first card of the large board had a bar, since 0 % 2 == 0, and it took the same place in
    // `kept`. A conversion that filled in bars but did not empty them would show that old bar
    // here.
    EXPECT_TRUE(kept.cards[0].bar_list.empty());
    EXPECT_TRUE(kept.fogs.empty() && kept.packs.empty());
}

// Snapshots handed over faster than they are written: the file ends with the newest, every write was whole
// (so each one loads), and the buffers handed back are old snapshots, never the one just given.
TEST(SaveWorkerTest, NewestSnapshotWinsAndTheEndWaitsForIt) {
    auto dir =
        std::filesystem::temp_directory_path() / ("fogbound_save_worker_" + std::to_string(::getpid()));
    // A directory left by an earlier run that had the same process id is removed first, so an old
    // file cannot pass for one written now.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "my.xml";
    int writes = 0;
    {
        fog::SaveWorker worker(path.string());
        // One delta is allocated and then refilled on every pass: submit leaves a usable one in
        // `next`, which the loop dereferences again. whole_delta puts a complete board into it, so
        // what an old delta held must not show.
        auto next = std::make_unique<fog::SaveDelta>();
        for (int day = 1; day <= 200; ++day) {
            fog::whole_delta(sample_snapshot(day), *next);
            worker.submit(next);
        }
        // Needed before the file is read, because submit returns without the write having to be
        // done. Once the worker is idle the file must hold day 200.
        worker.wait_idle();
        EXPECT_FALSE(worker.pending());
        EXPECT_EQ(file_text(path), snapshot_text(sample_snapshot(200)));
        writes = worker.writes();
        // The number of writes depends on timing: snapshots that arrive during a write may be
        // joined into one, so 200 handovers lead to anything from 1 to 200 writes.
        EXPECT_GE(writes, 1);
        EXPECT_LE(writes, 200);
        // Handed over with no wait_idle after it, so day 201 reaches the file only if the worker's
        // destructor finishes the pending save before the block is left.
        fog::whole_delta(sample_snapshot(201), *next);
        worker.submit(next);
    }  // the end of the worker waits for the last one
    fog::Table n = names();
    std::string why;
    auto back = fog::read_save_file(path.string(), &n, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->day_num, 201);
    std::filesystem::remove_all(dir);
}

// After a write the worker looks for the next save by itself for a while (no wake from the frame that hands
// it over), then sleeps until a handover wakes it. Either way a save handed over lands without anyone
// waiting for it, and only the sleeping worker is woken.
TEST(SaveWorkerTest, ASaveLandsByItselfWhetherTheWorkerDozesOrSleeps) {
    auto dir =
        std::filesystem::temp_directory_path() / ("fogbound_save_worker_doze_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "my.xml";
    struct Case {
        const char* name;
        std::chrono::milliseconds doze;
        int wakes;
    };
    // With a doze of one minute the worker is still looking by itself when the second save comes,
    // so no wake is expected. With a doze of zero it goes to sleep after its write, and the second
    // save must wake it once.
    for (const Case& c : {Case{"dozing", std::chrono::minutes(1), 0}, Case{"asleep", {}, 1}}) {
        SCOPED_TRACE(c.name);
        fog::SaveWorker worker(path.string(), c.doze, std::chrono::milliseconds(5));
        auto next = std::make_unique<fog::SaveDelta>();
        fog::whole_delta(sample_snapshot(1), *next);
        worker.submit(next);
        worker.wait_idle();
        ASSERT_EQ(worker.writes(), 1);
        // Taken after the first save, whose own handover may have woken the worker, so that only
        // wakes caused by the second save are counted.
        const int wakes = worker.wakes();
        fog::whole_delta(sample_snapshot(2), *next);
        worker.submit(next);
        // Polls the counter and deliberately does not call wait_idle, since the save has to land
        // with nobody waiting for it. The limit of 30000 sleeps of at least 1 ms gives a busy
        // machine some 30 seconds; the loop ends as soon as the second write is counted.
        for (int ms = 0; ms < 30000 && worker.writes() < 2; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(worker.writes(), 2);
        EXPECT_EQ(worker.wakes() - wakes, c.wakes);
        worker.wait_idle();
        EXPECT_EQ(file_text(path), snapshot_text(sample_snapshot(2)));
    }
    std::filesystem::remove_all(dir);
}

// Deltas handed over while one waits are joined to it. Whatever each one changed (stacks, their order, fogs
// and packs, how many fog and pack rows there are), the joined delta must leave the worker's board where
// the deltas applied one by one leave it.
TEST(SaveDeltaTest, AJoinedDeltaLeavesTheBoardTheDeltasInTurnLeave) {
    fog::SavedExtra fog_at;
    fog_at.kind = fog::SavedExtra::kFog;
    fog_at.fog = {{2, -1, 0}, 12, 17.25f};
    fog::SavedExtra pack_at;
    pack_at.kind = fog::SavedExtra::kPack;
    pack_at.pack.is_new = true;
    pack_at.pack.id_list = {"43010000000003", "51010100000002"};
    const fog::SavedExtra nothing;
    // Builds a delta with one changed stack for each listed row. The stack's x is its row and its
    // y and health are the day, so the final board shows which row a stack came from and which
    // delta changed it last. An empty `order` means that the order stays as it was.
    auto delta = [](int day, std::vector<std::uint32_t> rows, std::vector<std::uint32_t> order,
                    std::uint32_t extra_rows, std::vector<std::pair<std::uint32_t, fog::SavedExtra>> extras) {
        fog::SaveDelta d;
        d.changed.day_num = day;
        for (const std::uint32_t r : rows) {
            d.changed.add_stack({static_cast<float>(r), static_cast<float>(day), 0}).health = day;
            d.changed.add_card("1005011150510" + std::to_string(r % 10), day, 1, 2);
            d.rows.push_back(r);
        }
        // Must come before the next line, which moves `order` away and leaves nothing dependable
        // to test for emptiness.
        d.reordered = !order.empty();
        d.order = std::move(order);
        d.extra_rows = extra_rows;
        for (const auto& [row, now] : extras) d.add_extra(row, now);
        return d;
    };
    fog::SavedExtra later_fog = fog_at;
    later_fog.fog.current_time = 3.5f;
    fog::SavedExtra fewer_cards = pack_at;
    fewer_cards.pack.id_list.pop_back();
    // Traced to the end: the fourth delta sets the order to 3, 2, 0 and the fifth only changes row
    // 0, so three stacks remain with row 3 first. Among the extras, row 0 goes from a fog to
    // nothing and then to the pack with one id, row 1 is emptied, and row 2 gets a fog that the
    // last delta releases.
    const std::vector<fog::SaveDelta> sequence = {
        delta(1, {0, 1, 2}, {0, 1, 2}, 2, {{0, fog_at}, {1, pack_at}}),
        delta(2, {1}, {}, 2, {{0, later_fog}}),   // a fog counts down
        delta(3, {}, {2, 0}, 1, {{0, nothing}}),  // a row gone, fewer extras
        delta(4, {2, 3}, {3, 2, 0}, 3, {{0, fewer_cards}, {1, nothing}, {2, fog_at}}),  // more again
        delta(5, {0}, {}, 3, {{2, nothing}}),                                           // the fog released
    };
    // Splits the sequence at each position. The deltas before `from` are applied singly to both
    // boards, which gives them a common start; the rest are applied one by one to in_turn, but
    // joined into `waiting` for the other. With `from` at 4 nothing is joined, which checks the
    // plain case.
    for (size_t from = 0; from < sequence.size(); ++from) {
        SCOPED_TRACE(from);
        fog::SaveMirror in_turn, joined;
        for (size_t n = 0; n < from; ++n) {
            in_turn.apply(sequence[n]);
            joined.apply(sequence[n]);
        }
        fog::SaveDelta waiting = sequence[from];
        in_turn.apply(sequence[from]);
        for (size_t n = from + 1; n < sequence.size(); ++n) {
            waiting.append(sequence[n]);
            in_turn.apply(sequence[n]);
        }
        joined.apply(waiting);
        fog::SaveSnapshot a, b;
        in_turn.flatten(a);
        joined.flatten(b);
        EXPECT_EQ(fog::first_stack_difference(a, b), "");
        EXPECT_EQ(snapshot_text(a), snapshot_text(b));
        // The two boards could agree and both be wrong, so the outcome traced from the sequence is
        // also checked directly, once: three stacks, one pack, no fog.
        if (from == 0) {
            ASSERT_EQ(a.stacks.size(), 3u);
            EXPECT_EQ(a.stacks[0].position.x, 3);
            ASSERT_EQ(a.packs.size(), 1u);
            EXPECT_EQ(a.packs[0].id_list, fewer_cards.pack.id_list);
            EXPECT_TRUE(a.fogs.empty());
        }
    }
}

// The kept board's index of rows by object: a flat table whose pairs move up when one is taken out. Any mix
// of inserts and erases, with keys crowded into few slots and a key holding several rows, must find exactly
// the pairs put in and not taken out.
TEST(RowIndexTest, FindsEveryRowOfAKeyThroughAnyMixOfInsertsAndErases) {
    // Serves only as a source of addresses: 64 keys spaced 8 bytes apart, like objects lying side
    // by side in memory.
    static char objects[64 * 8];
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> key_of(0, 63), row_of(0, 3), op(0, 2);
    fog::RowIndex index;
    // The plain reference that the index is measured against. Being a set, it ignores a pair
    // inserted twice, so the size check requires the index to do the same.
    std::set<std::pair<const void*, std::uint32_t>> model;
    auto rows_of = [&](const void* key) {
        std::vector<std::uint32_t> got;
        index.each(key, [&](std::uint32_t r) { got.push_back(r); });
        // The rows of a key may come in any order, whereas the model lists them in ascending
        // order, so they are sorted before the comparison.
        std::sort(got.begin(), got.end());
        return got;
    };
    for (int step = 0; step < 20000; ++step) {
        if (step == 10000) index.reserve(1000);  // every pair moves to a larger table
        const void* key = &objects[key_of(rng) * 8];
        const auto row = static_cast<std::uint32_t>(row_of(rng));
        // One step in three erases and two insert. With 64 keys and 4 rows there are just 256
        // possible pairs, so repeated inserts and erases of absent pairs both come up often; erase
        // must report whether the pair was there.
        if (op(rng) == 0) {
            EXPECT_EQ(index.erase(key, row), model.erase({key, row}) == 1) << step;
        } else {
            index.insert(key, row);
            model.insert({key, row});
        }
        ASSERT_EQ(index.size(), model.size()) << step;
        const void* probe = &objects[key_of(rng) * 8];
        std::vector<std::uint32_t> want;
        // Zero is the smallest row, so lower_bound lands on the first pair of this key, and the
        // loop stops where the key changes.
        for (auto it = model.lower_bound({probe, 0}); it != model.end() && it->first == probe; ++it)
            want.push_back(it->second);
        ASSERT_EQ(rows_of(probe), want) << step;
        // Rows run from 0 to 3, so 99 stands for "not set": if find reported success without
        // storing a row, the check below would catch it.
        std::uint32_t first = 99;
        EXPECT_EQ(index.find(probe, first), !want.empty());
        if (!want.empty()) {
            EXPECT_NE(std::find(want.begin(), want.end(), first), want.end());
        }
    }
}

TEST(SaveFileTest, CommaDecimalsFromAnotherLocaleStillRead) {
    std::string text = fog::write_save_text(sample());
    for (size_t at = text.find("<x>-3.25"); at != std::string::npos; at = std::string::npos)
        text[at + 5] = ',';
    // The first "40.5" in the text is the current time, and its point is the third character,
    // hence the offset of 2. In the same way the point of "<x>-3.25" sits at offset 5.
    size_t t = text.find("40.5");
    text[t + 2] = ',';
    std::string why;
    auto back = fog::parse_save_text(text, nullptr, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_FLOAT_EQ(back->current_time, 40.5f);
    EXPECT_FLOAT_EQ(back->cards[1].position.x, -3.25f);
}

// Short decimals are read without the general float reader; every text must still read as that reader
// reads it, to the bit, and be refused where it refuses.
TEST(SaveFileTest, DecimalsReadAsTheGeneralFloatReaderReadsThem) {
    // Chosen around the borders of the number format and of float precision. "9999999" reads,
    // while "10000000" is refused for reaching the limit. "-9999999.5" is refused too: floats of
    // that size are 1 apart, and the tie rounds to -10000000. "+1" is refused because from_chars
    // takes no plus sign, and "0x10" because reading stops at the x.
    std::vector<std::string> texts = {"0",         "-0",        "0.0",           "5",         "5.",
                                      ".5",        "-.5",       "00012.50",      "0.1",       "-0.3",
                                      "16777215",  "16777216",  "16777217",      "1677721.9", "0.0000000001",
                                      "1e3",       "1.5e-2",    "9999999",       "10000000",  "-9999999.5",
                                      "1..2",      "-",         "--1",           "+1",        "0x10",
                                      "3.4028236", "123456.78", "0.00000000001", "1.2.3",     "7-"};
    std::mt19937 gen(11);
    for (int i = 0; i < 200000; ++i) {
        std::string t = gen() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(gen() % 9);
        // Ranges from -3 to `digits`. For the digits 125, a value of -2 gives "0.00125", 1 gives
        // "1.25", and 0 or 3 gives "125" without a point.
        const int point = static_cast<int>(gen() % static_cast<unsigned>(digits + 4)) - 3;
        std::string d;
        for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + gen() % 10);
        if (point < 0)
            t += "0." + std::string(static_cast<size_t>(-point), '0') + d;
        else if (point == 0 || point >= digits)
            t += d;
        else
            t += d.substr(0, static_cast<size_t>(point)) + "." + d.substr(static_cast<size_t>(point));
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        float expected = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), expected);
        // The general reader sets the expectation, narrowed by three rules: the whole text must be
        // used up, the value must be finite, and its size must stay below ten million.
        const bool readable = ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(expected) &&
                              std::fabs(expected) < 1e7f;
        bool ok = false;
        const float got = fog::format_free_float(t, &ok);
        ASSERT_EQ(ok, readable) << t;
        if (readable) {
            // Compared as bits because == treats 0 and -0 as equal, and the sign of "-0" has to
            // survive.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected)) << t;
        }
    }
}

struct Broken {
    const char* name;
    std::string text;
};

// Makes 54 texts from one good file: 14 built by hand and 40 with a single bit flipped by a seeded
// generator, so the same flips return on each run.
std::vector<Broken> broken_files() {
    std::string good = fog::write_save_text(sample());
    std::vector<Broken> out;
    for (size_t cut :
         {size_t{0}, size_t{10}, good.size() / 3, good.size() / 2, good.size() - 12, good.size() - 2})
        out.push_back({"cut", good.substr(0, cut)});
    out.push_back({"zeroed", std::string(good.size(), '\0')});
    std::mt19937 gen(7);
    for (int i = 0; i < 40; ++i) {
        std::string flipped = good;
        flipped[gen() % flipped.size()] ^= static_cast<char>(1 << (gen() % 8));
        out.push_back({"flipped", flipped});
    }
    std::string deep = "<gameObjects><scenes>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    out.push_back({"deep", deep});
    // The digits alone fill the allowed size, so with the markup around them the text is over the
    // limit.
    out.push_back({"huge", "<gameObjects><scenes><current_time>" + std::string(fog::kMaxSaveBytes, '1') +
                               "</current_time>"});
    std::string unknown = good;
    // The comma in the search text makes it match the entry itself. The bare digits would be found
    // earlier, in the name of the element that holds the entry.
    unknown.replace(unknown.find("43010000000003,2"), 14, "43019999999999");
    out.push_back({"unknown id", unknown});
    // One digit away from an id the same read has just found known.
    std::string near = good;
    near.replace(near.find("51010100000002"), 14, "43010000000004");
    out.push_back({"unknown id after a known one", near});
    std::string range = good;
    range.replace(range.find("<health>4</health>"), 18, "<health>99999999999999</health>");
    out.push_back({"out of range", range});
    out.push_back({"entity",
                   "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]><gameObjects><scenes>"
                   "<current_time>&b;</current_time><day_num>1</day_num></scenes></gameObjects>"});
    std::string nan = good;
    nan.replace(nan.find("<x>1.5</x>"), 10, "<x>nan</x>");
    out.push_back({"not a number", nan});
    return out;
}

TEST(SaveFileTest, BrokenFilesAreRefusedWholeNeverHalfRead) {
    fog::Table n = names();
    int refused = 0, parsed = 0;
    for (const Broken& b : broken_files()) {
        std::string why;
        auto save = fog::parse_save_text(b.text, &n, &why);
        if (!save) {
            ++refused;
            EXPECT_FALSE(why.empty()) << b.name;
            continue;
        }
        // A bit flip can land in a name text or a digit and still leave a sound file: then every id is
        // known and every number parsed.
        ++parsed;
        for (const auto& c : save->cards)
            for (const auto& entry : c.id_list) EXPECT_TRUE(n.contains(entry.substr(0, 14))) << b.name;
    }
    // The outcome of a flip depends on where it lands, so this asks for a lower bound instead of
    // an exact count. Even with the 14 built texts refused, at least 7 of the flipped ones have to
    // be refused as well.
    EXPECT_GT(refused, 20);
    (void)parsed;
}

// How a stack entry and a number text read: the forms older files hold, and the refusals.
TEST(SaveFileTest, StackEntriesAndNumbersReadAsTheyAlwaysHave) {
    struct Case {
        const char* entry;
        const char* x;    // the position's x text
        const char* why;  // "" when the file reads
    };
    // Kept in a named string because the table stores a bare pointer into it, which must stay
    // valid for the whole test.
    const std::string long_one = "1.5" + std::string(60, '0');
    const Case cases[] = {
        {"51010100000002", "1.5", ""},
        {"51010100000002,1,0,1", "1.5", ""},
        {"51010100000002,1,0,1,", "1.5", ""},  // a last comma opens no empty field
        {"51010100000002,", "1.5", ""},
        {"51010100000002, 1 ,0,1", " 1 . 5 ", ""},  // spaces around numbers, even inside one, are dropped
        {"51010100000002,1,0,1", long_one.c_str(), ""},
        {"51010100000002,1,0", "1.5", "a stack entry without its three numbers"},
        {"51010100000002,1,0,1,2", "1.5", "a stack entry without its three numbers"},
        {"51010100000002,1,,1", "1.5", "a stack entry with a number that does not parse"},
        {"51010100000002,1,x,1", "1.5", "a stack entry with a number that does not parse"},
        {"", "1.5", "an unknown card id in \"\""},
        {",1,0,1", "1.5", "an unknown card id in \",1,0,1\""},
        {"5101010000000,1,0,1", "1.5", "an unknown card id in \"5101010000000,1,0,1\""},
        {"51010100000002", "1.5.", "a card position is not three numbers"},
        {"51010100000002", "", "a card position is not three numbers"},
    };
    fog::Table n = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.x);
        SaveFile s = sample();
        // The entry goes in through the writer, while the x text is put into the finished file,
        // because a SaveFile holds x as a float and could not express texts such as "1.5." or an
        // empty one.
        s.cards[1].id_list[2] = c.entry;
        std::string text = fog::write_save_text(s);
        text.replace(text.find("<x>-3.25</x>"), 12, std::string("<x>") + c.x + "</x>");
        std::string why;
        auto back = fog::parse_save_text(text, &n, &why);
        // Checked for files that read as well: `why` starts empty and must stay so after a
        // successful read.
        EXPECT_EQ(why, c.why);
        if (back) {
            // The entry is kept as the text it was, spaces and trailing comma included; only the
            // check of its numbers overlooks them.
            EXPECT_EQ(back->cards[1].id_list[2], c.entry);
            EXPECT_FLOAT_EQ(back->cards[1].position.x, 1.5f);
        } else {
            EXPECT_STRNE(c.why, "");
        }
    }
}

// A save of `stacks` stacks of `height` villagers each.
std::string board_text(size_t stacks, size_t height) {
    SaveFile s;
    s.day_num = 2;
    SavedCard c;
    c.id_list.assign(height, "10050111505102,999,5,1");
    c.health = 5;
    s.cards.assign(stacks, c);
    return fog::write_save_text(s);
}

// One thing to find at the save path and what the reader must say about it. `make` receives the
// path and puts the thing there, which need not be a regular file. The two counts matter only for
// cases that load, so refusals leave them at zero.
struct Hostile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;     // the refusal, or "" when the file loads
    size_t cards = 0;    // root cards when it loads
    size_t tallest = 0;  // the tallest stack when it loads
};

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the text
// is in the file when the caller goes on to read it.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SaveFileTest, HostileFilesAreRefusedForTheirRealCauseWithoutBlocking) {
    const std::string good = fog::write_save_text(sample());
    // The byte order mark of little-endian UTF-16, followed by each ASCII character with a zero
    // byte after it. Dropping the first two bytes gives the variant without a mark, where '<' is
    // byte 0 and the first NUL is byte 1, as its refusal says.
    std::string utf16 = "\xFF\xFE";
    for (char ch : good) utf16 += std::string{ch, '\0'};
    std::string later = good;
    later.insert(later.find("<gameObjects name"),
                 "<fog_areas><fog day=\"3\"/></fog_areas><weather>rain</weather>");
    const std::vector<Hostile> cases = {
        {"missing", [](const std::string&) {}, "cannot open: No such file or directory"},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO, not a file"},
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         "a directory, not a file"},
        {"device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "a device, not a file"},
        {"too large",
         [](const std::string& p) {
             // The comma expression first creates an empty file and then yields its path, since
             // resize_file needs an existing file. Growing it to one byte over the limit avoids
             // building 16 MiB of text.
             std::filesystem::resize_file((write(p, ""), p), fog::kMaxSaveBytes + 1);
         },
         "larger than 16777216 bytes"},
        {"utf-16", [&](const std::string& p) { write(p, utf16); }, "UTF-16 text, not UTF-8"},
        {"utf-16 without a mark", [&](const std::string& p) { write(p, utf16.substr(2)); },
         "a NUL byte at byte 1, not text"},
        {"unknown elements of a later version", [&](const std::string& p) { write(p, later); }, "", 2, 3},
        {"tallest stack", [](const std::string& p) { write(p, board_text(1, fog::kMaxStackHeight)); }, "", 1,
         fog::kMaxStackHeight},
        {"older taller stack comes back split", [](const std::string& p) { write(p, board_text(1, 120)); },
         "", 8, fog::kMaxStackHeight},
        {"stack over any board", [](const std::string& p) { write(p, board_text(1, 201)); },
         "a stack taller than 200 cards"},
        {"largest board", [](const std::string& p) { write(p, board_text(fog::kMaxBoardCards / 4, 4)); }, "",
         fog::kMaxBoardCards / 4, 4},
        {"more cards than the largest board",
         [](const std::string& p) { write(p, board_text(fog::kMaxBoardCards + 1, 1)); },
         "more than 20000 cards"},
    };
    auto dir = std::filesystem::temp_directory_path() / ("fogbound_hostile_" + std::to_string(::getpid()));
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        // The previous case may have left a FIFO, a directory or a link at the same path, so the
        // directory is rebuilt for each one. Removing the link does not touch the device it points
        // to.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string path = (dir / "my.xml").string();
        h.make(path);
        std::string why;
        auto save = fog::read_save_file(path, nullptr, &why);
        EXPECT_EQ(why, h.why);
        if (*h.why) continue;
        ASSERT_TRUE(save);
        EXPECT_EQ(save->cards.size(), h.cards);
        size_t tallest = 0;
        for (const auto& c : save->cards) tallest = std::max(tallest, c.id_list.size());
        EXPECT_EQ(tallest, h.tallest);
    }
    std::filesystem::remove_all(dir);
}

TEST(SaveFileTest, UnknownElementsAreSkippedButUnknownIdsStillRefuse) {
    std::string text = fog::write_save_text(sample());
    text.insert(text.find("<day_num>"), "<weather>rain</weather>");
    fog::Table n = names();
    std::string why;
    auto save = fog::parse_save_text(text, &n, &why);
    ASSERT_TRUE(save) << why;
    // The reader names what it passed over, so skipped content is reported and not lost silently,
    // while the day number right after it is still read.
    EXPECT_EQ(save->skipped, std::vector<std::string>{"weather"});
    EXPECT_EQ(save->day_num, 3);
    text.replace(text.find("43010000000003,2"), 14, "43019999999999");
    EXPECT_FALSE(fog::parse_save_text(text, &n, &why));
    EXPECT_EQ(why, "an unknown card id in \"43019999999999,2,0,0\"");
}

TEST(SaveFileTest, ATallOlderStackSplitsKeepingEveryCardAndItsNumbers) {
    SaveFile s = sample();
    SavedCard& tall = s.cards[1];
    tall.id_list.clear();
    // The first number of each entry is its position in the stack, so after the split it shows
    // which card ended up where.
    for (size_t k = 0; k < fog::kMaxStackHeight + 3; ++k)
        tall.id_list.push_back("43010000000003," + std::to_string(k) + ",0,0");
    std::string why;
    auto back = fog::parse_save_text(fog::write_save_text(s), nullptr, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->cards.size(), 3u);
    EXPECT_EQ(back->cards[1].id_list.size(), fog::kMaxStackHeight);
    EXPECT_EQ(back->cards[1].bar_list.size(), 3u) << "the bar stays with the bottom stack";
    const SavedCard& rest = back->cards[2];
    EXPECT_EQ(rest.id_list.size(), 3u);
    // The first card above the cut is entry number kMaxStackHeight, counted from 0, and the new
    // stack takes its trans_count from that card's first number.
    EXPECT_EQ(rest.trans_count, static_cast<int>(fog::kMaxStackHeight));
    EXPECT_TRUE(rest.bar_list.empty());
    // The split-off stack is set 1.2 to the side of the old one, here at -3.25 + 1.2 = -2.05, so
    // the two do not share a position.
    EXPECT_FLOAT_EQ(rest.position.x, s.cards[1].position.x + 1.2f);
}

TEST(SaveFileTest, ReplaceKeepsThePreviousFileAsTheBackup) {
    auto dir = std::filesystem::temp_directory_path() / ("fogbound_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "my.xml").string();
    std::string why;
    ASSERT_TRUE(fog::replace_file_durably(path, "first", &why)) << why;
    // The second call is the one that has a previous file to keep; after it "first" must be in the
    // .bak file and no .tmp file may remain.
    ASSERT_TRUE(fog::replace_file_durably(path, "second", &why)) << why;
    std::ifstream a(path), b(path + ".bak");
    std::string sa, sb;
    a >> sa;
    b >> sb;
    EXPECT_EQ(sa, "second");
    EXPECT_EQ(sb, "first");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove_all(dir);
}

TEST(SaveFileTest, KillingTheWriterAtAnyMomentLeavesAFileThatLoads) {
    auto dir = std::filesystem::temp_directory_path() / ("fogbound_kill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "my.xml").string();
    std::mt19937 gen(11);
    // Identifies the file now at the path, or gives 0 when there is none. A replacement puts a
    // different file in place, so a changed number shows that the child has completed one, which
    // the contents alone might not reveal.
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    for (int round = 0; round < 25; ++round) {
        const ino_t before = inode();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(SAVE_WRITER_CHILD, SAVE_WRITER_CHILD, path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Killed only once it has replaced the file at least once (a busy machine may take long to start a
        // child under the sanitizers), then at a random moment of the writes that follow.
        bool wrote = false;
        // Up to 2000 waits of 10 ms, the 20 seconds named in the message below.
        for (int wait = 0; wait < 2000 && !wrote; ++wait) {
            const ino_t now = inode();
            wrote = now != 0 && now != before;
            if (!wrote) ::usleep(10000);
        }
        // Up to 100 ms more, so that across the 25 rounds the kill falls at different points of
        // the writer's work.
        if (wrote) ::usleep(gen() % 100000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(wrote) << "round " << round << ": the writer replaced nothing in 20 s";
        std::string why;
        EXPECT_TRUE(fog::read_save_file(path, nullptr, &why)) << "round " << round << ": " << why;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// One verdict of the reader: the board as the writer would write it again (and what was skipped), or
// the reason for the refusal.
std::string verdict(const std::optional<fog::SaveFile>& save, const std::string& why) {
    if (!save) return "refused: " + why;
    std::string out = fog::write_save_text(*save);
    for (const std::string& s : save->skipped) out += "\nskipped " + s;
    return out;
}

// Reads through the normal entry point, which picks a way of its own and reports it in `path`.
std::string scanned(const std::string& text, const fog::Table& n, fog::SaveReadPath* path) {
    std::string why;
    auto save = fog::parse_save_text(text, &n, &why, path);
    return verdict(save, why);
}

// Goes straight to the XML library's way for the same text, giving the verdict that scanned() is
// held to.
std::string marked_up(const std::string& text, const fog::Table& n) {
    std::string why;
    auto save = fog::parse_save_markup(text, &n, &why);
    return verdict(save, why);
}

// The writer's own text with a fog, both kinds of pack, a timer bar and a field of a later version.
std::string full_text() {
    std::string text = fog::write_save_text(with_fogs_and_packs());
    text.insert(text.find("</scenes>"), "    <weather>  rain </weather>\n");
    return text;
}

TEST(SaveFileTest, TheWritersOwnFormIsScannedAndReadsAsTheXmlLibraryReadsIt) {
    fog::Table n = names();
    // Starts as the other value, so finding Scan afterwards proves that the reader set it.
    fog::SaveReadPath path = fog::SaveReadPath::Markup;
    const std::string text = full_text();
    const std::string fast = scanned(text, n, &path);
    EXPECT_EQ(path, fog::SaveReadPath::Scan);
    EXPECT_EQ(fast, marked_up(text, n));
    EXPECT_NE(fast.find("<fogs>"), std::string::npos);
    EXPECT_NE(fast.find("skipped weather"), std::string::npos);

    // The file on disk takes the same way.
    auto dir = std::filesystem::temp_directory_path() / ("fog_scan_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "my.xml").string();
    std::string why;
    ASSERT_TRUE(fog::replace_file_durably(file, text, &why)) << why;
    auto read = fog::read_save_file(file, &n, &why);
    EXPECT_EQ(verdict(read, why), fast);
    std::filesystem::remove_all(dir);
}

// Markup outside the writer's form is the XML library's to judge; markup inside it whose contents are
// wrong is refused by the scan with the library path's very reason.
TEST(SaveFileTest, EveryVariantOfTheMarkupGetsTheXmlLibrarysVerdict) {
    using P = fog::SaveReadPath;
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        P path;
    };
    auto replace = [](const char* from, const char* to) {
        // Changes the first occurrence only. The captured pointers are string literals at all the
        // uses below, so they outlive the function that is returned; a text that is not found
        // fails the case.
        return [from, to](std::string& t) {
            const size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            t.replace(at, std::strlen(from), to);
        };
    };
    // The later version's field, wrapped so that it sits `n` levels below its place.
    auto nest = [](int n) {
        return [n](std::string& t) {
            std::string open, close;
            for (int i = 0; i < n; ++i) open += "<a>", close += "</a>";
            const size_t at = t.find("<weather>");
            // The closing tags go in first, 10 characters past the start of </weather>, because
            // inserting the opening ones earlier in the text would make that position stale.
            t.insert(t.find("</weather>", at) + 10, close);
            t.insert(at, open);
        };
    };
    const Case cases[] = {
        {"as written", [](std::string&) {}, P::Scan},
        {"no declaration", replace("<?xml version=\"1.0\"?>\n", ""), P::Scan},
        {"spaces around a number", replace("<health>4</health>", "<health> 4\t</health>"), P::Scan},
        {"only spaces as text", replace("<price>0</price>", "<price>  </price>"), P::Scan},
        {"a word for a number", replace("<health>4</health>", "<health>four</health>"), P::Scan},
        {"an unknown id", replace("43010000000003,2", "43019999999999,2"), P::Scan},
        {"an element in a number", replace("<health>4</health>", "<health><a>4</a></health>"), P::Scan},
        {"no top element", replace("<gameObjects>", "<gameObject>"), P::Markup},
        {"carriage returns",
         [](std::string& t) {
             // After the insert the newline sits at `at` + 1, so moving on by 2 steps past it; a
             // smaller step would find the same newline again and not end.
             for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r");
         },
         P::Markup},
        {"an entity", replace("<flag>2</flag>", "<flag>&#50;</flag>"), P::Markup},
        {"an unknown entity", replace("<flag>2</flag>", "<flag>&two;</flag>"), P::Markup},
        {"a comment", replace("<scenes>", "<scenes><!-- a note -->"), P::Markup},
        {"a section of raw text", replace("<flag>2</flag>", "<flag><![CDATA[2]]></flag>"), P::Markup},
        {"another attribute", replace("asset=\"Card.template\"", "asset=\"Card.template\" x=\"1\""),
         P::Markup},
        {"an element closing itself", replace("<price>0</price>", "<price/>"), P::Markup},
        {"text beside elements", replace("<id_list>", "<id_list>x"), P::Markup},
        {"text after elements", replace("</id_list>", "x</id_list>"), P::Markup},
        {"a space in a closing tag", replace("</health>", "</health >"), P::Markup},
        {"a wrong closing tag", replace("</health>", "</food_count>"), P::Markup},
        {"a closing tag too many", replace("</scenes>", "</scenes></scenes>"), P::Markup},
        {"cut short", [](std::string& t) { t.resize(t.size() - 3); }, P::Markup},
        {"a second top element", [](std::string& t) { t += "<more></more>\n"; }, P::Markup},
        {"text after the top element", [](std::string& t) { t += "x"; }, P::Markup},
        {"a byte order mark", [](std::string& t) { t.insert(0, "\xEF\xBB\xBF"); }, P::Markup},
        {"a letter beyond ASCII", replace("<flag>2</flag>", "<flag>\xC3\xA9</flag>"), P::Markup},
        {"a declaration with its encoding",
         replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), P::Markup},
        {"a name with a colon", replace("<weather>  rain </weather>", "<w:x>rain</w:x>"), P::Markup},
        {"nested as deep as allowed", nest(13), P::Scan},
        {"nested too deep", nest(14), P::Markup},
        {"a bare greater-than", replace("<weather>  rain </weather>", "<weather>a>b</weather>"), P::Markup},
    };
    fog::Table n = names();
    for (const Case& c : cases) {
        std::string text = full_text();
        c.change(text);
        // Set to the opposite of what is expected, so a reader that failed to report its way could
        // not pass by chance.
        P path = c.path == P::Scan ? P::Markup : P::Scan;
        const std::string fast = scanned(text, n, &path);
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(fast, marked_up(text, n)) << c.name;
    }
}

// Bytes changed, cut or added anywhere never make the two ways disagree: whatever the scan reads, the
// library reads the same; whatever it refuses, the library refuses for the same reason.
TEST(SaveFileTest, DamagedTextReadsTheSameEitherWay) {
    fog::Table n = names();
    const std::string good = full_text();
    // Mostly characters that mean something in markup, plus white space, a control byte, a byte
    // beyond ASCII and some that occur in names and numbers, so that damage often hits the
    // structure.
    const std::string bytes = "<>/&;!?=\"' \n\r\t\x01\x80xa0.,-_";
    std::mt19937 gen(11);
    int scanned_ok = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = good;
        // One to three changes, each a byte overwritten, inserted or a run of one to four erased.
        // At most 12 bytes can go, so the text does not become empty and the remainder by its size
        // stays valid.
        for (int k = 1 + static_cast<int>(gen() % 3); k > 0; --k) {
            const size_t at = gen() % text.size();
            const char b = bytes[gen() % bytes.size()];
            switch (gen() % 3) {
                case 0:
                    text[at] = b;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), b);
                    break;
                default:
                    text.erase(at, 1 + gen() % 4);
            }
        }
        fog::SaveReadPath path = fog::SaveReadPath::Markup;
        const std::string fast = scanned(text, n, &path);
        ASSERT_EQ(fast, marked_up(text, n)) << "damaged text:\n" << text;
        // Counts texts for which the scan gave the verdict, whether that was a board or a refusal,
        // so one text can add to both counters.
        if (path == fog::SaveReadPath::Scan) ++scanned_ok;
        if (fast.rfind("refused", 0) == 0) ++refused;
    }
    // Both ways are exercised: many damaged texts keep the writer's form, many are refused.
    EXPECT_GT(scanned_ok, 150);
    // These two bounds guard the test itself: if nearly every damaged text fell to one way, or
    // hardly any were refused, the comparison above would pass while proving little.
    EXPECT_GT(refused, 300);
}

}  // namespace
