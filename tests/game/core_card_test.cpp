/*
 * Tests how a card is built from its 14-digit id and how it then shows, updates, restores and
 * takes apart what it holds. The id tests call the static readers alone, with no game running. The
 * fixture tests call start_game first, then spawn a card or initialise one by hand, and compare
 * its fields, texts, child objects and serials with what the id promises. The last two tests walk
 * one table of sample cards, once for readable names and once for the corner marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/game_fixture.h"
#include "game/board/progress_bar.h"
#include "game/combat/monster.h"

namespace {

using fog::Card;
using fogtest::GameFixture;

// What the readers should return for one id. Health and price are read from the same digits, and
// so are food value and add value, hence the shared columns.
struct IdCase {
    const char* id;
    int kind, uses, health_or_price, food_or_add, min_attack, max_attack, speed, get, count, icon;
};

class CardIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(CardIdTest, DigitsReadAsTheirFields) {
    const IdCase& c = GetParam();
    EXPECT_EQ(Card::Get_kind(c.id), c.kind);
    EXPECT_EQ(Card::Get_transCount(c.id), c.uses);
    EXPECT_EQ(Card::Get_health(c.id), c.health_or_price);
    EXPECT_EQ(Card::Get_price(c.id), c.health_or_price);
    EXPECT_EQ(Card::Get_foodValue(c.id), c.food_or_add);
    EXPECT_EQ(Card::Get_AddValue(c.id), c.food_or_add);
    EXPECT_EQ(Card::Get_Min_attackValue(c.id), c.min_attack);
    EXPECT_EQ(Card::Get_Max_attackValue(c.id), c.max_attack);
    EXPECT_EQ(Card::Get_attackSpeed(c.id), c.speed);
    EXPECT_EQ(Card::Get_attackGet(c.id), c.get);
    EXPECT_EQ(Card::Get_attackCount(c.id), c.count);
    EXPECT_EQ(Card::Get_icon(c.id), c.icon);
}

// The six ids fit one layout: kind 1 digit, uses 1, health or price 2, food or add 2, lowest
// attack 1, highest attack 1, speed 1, get 2, count 1, picture 2. So 10050111505102 splits into 1
// 0 05 01 1 1 5 05 1 02. A uses digit of 0 reads as 999, and the picture is written counting from
// one but read counting from zero, so 02 gives 1.
INSTANTIATE_TEST_SUITE_P(Examples, CardIdTest,
                         ::testing::Values(IdCase{"10050111505102", 1, 999, 5, 1, 1, 1, 5, 5, 1, 1},
                                           IdCase{"30990034508106", 3, 999, 99, 0, 3, 4, 5, 8, 1, 5},
                                           IdCase{"51010100000002", 5, 1, 1, 1, 0, 0, 0, 0, 0, 1},
                                           IdCase{"01000000000001", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                           IdCase{"60010000000005", 6, 999, 1, 0, 0, 0, 0, 0, 0, 4},
                                           IdCase{"72000000000012", 7, 2, 0, 0, 0, 0, 0, 0, 0, 11}));

// The x is the third character, and a field that covers it gives 0 as a whole, not the digits
// around it. The second call wants more characters than the id has left.
TEST(CardIdTest, NonDigitsReadAsZeroInsteadOfGarbage) {
    EXPECT_EQ(Card::StringToInt(3, 2, "10x50111505102"), 0);
    EXPECT_EQ(Card::StringToInt(13, 4, "10050111505102"), 0);  // runs past the end
}

class CardTest : public GameFixture {};

TEST_F(CardTest, VillagerInitShowsHealthInItsColourAndHoldsOnlyItself) {
    start_game();
    Card& c = spawn("10050111505102", {0, 0, 0});
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.health, 5);
    EXPECT_EQ(c.food_value, 1);
    EXPECT_EQ(c.trans_count, 999);
    EXPECT_EQ(c.right_text->text(), "5");
    EXPECT_EQ(c.right_text->color, eng::Color::rgb255(209, 201, 175));
    EXPECT_EQ(c.left_text->text(), "");
    EXPECT_EQ(c.name_text->text(), gc().Get("10050111505102"));
    // A stack's list starts with the card itself, so a lone card has size 1, not 0.
    ASSERT_EQ(c.cards.size(), 1u);
    EXPECT_EQ(c.cards[0].get(), &c);
    EXPECT_EQ(c.cards_id, std::vector<std::string>{"10050111505102"});
    EXPECT_EQ(c.icon->picture, gc().human_icon.at(1));
    EXPECT_TRUE(c.can_drag);
}

// Decorations are made the first time they show, each in the serial place it had when every card was made
// with all of them (root + 8 frame, 9 hit flash, 10 fight marker, 12 shadow, 13 timer bar), so later
// objects keep their serials.
TEST_F(CardTest, DecorationsAreMadeWhenFirstShownInTheirOwnSerialPlaces) {
    using D = Card::Decoration;
    start_game();
    Card& card = spawn("71010000000001", {0, 0, 0}, false);
    const std::uint64_t root = card.game_object().serial();
    const size_t objects = scene().object_count();
    for (D d : {D::Frame, D::White, D::BattleIcon, D::Shadow, D::ProgressBar}) {
        EXPECT_EQ(card.made_decoration(d), nullptr);
        card.show_decoration(d, false);  // hiding makes nothing
    }
    EXPECT_EQ(scene().object_count(), objects);

    struct Want {
        D d;
        std::uint64_t step;
        int group;  // 0 Visual, 1 Overlay
    };
    // The bar has the highest step but is shown first, so serials handed out in the order of
    // showing would fail here: it must get root + 13 while the other four are still missing.
    for (const Want& w : {Want{D::ProgressBar, 13, 1}, Want{D::Frame, 8, 0}, Want{D::White, 9, 0},
                          Want{D::Shadow, 12, 1}, Want{D::BattleIcon, 10, 0}}) {
        card.show_decoration(w.d, true);
        eng::GameObject* made = card.made_decoration(w.d);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->active_self());
        EXPECT_EQ(made->serial(), root + w.step);
        EXPECT_EQ(made->transform().parent(), card.transform().child(w.group));
        card.show_decoration(w.d, false);
        card.show_decoration(w.d, true);
        EXPECT_EQ(card.made_decoration(w.d), made) << "shown again, not made again";
    }
    EXPECT_EQ(scene().object_count(), objects + 5);
    EXPECT_EQ(card.transform().child_count(), 2) << "decorations never become children of the card itself";
    ASSERT_NE(card.frame_sp.get(), nullptr);
    EXPECT_EQ(&card.frame_sp->game_object(), card.frame.get());
    // The card's block of serials runs from root to root + 13, so the next card starts at root +
    // 14 even though five objects were made in between.
    EXPECT_EQ(spawn("71010000000001", {2, 0, 0}, false).game_object().serial(), root + 14);

    // A bar made late is awake like the others: hiding it ends its countdown.
    auto* bar = card.progress_bar->get<fog::ProgressBar>();
    ASSERT_NE(bar, nullptr);
    bar->Progress_Start(card, 5);
    EXPECT_TRUE(bar->running());
    card.show_decoration(D::ProgressBar, false);
    EXPECT_FALSE(bar->running());

    // A card taken apart gets nothing new.
    Card& gone = spawn("71010000000004", {-2, 0, 0}, false);
    // The card is still read after Destroy_Card, before a frame has passed. In that gap a request
    // for a decoration returns null instead of making an object for a card that is going away.
    gone.Destroy_Card(gone.transform(), true, false);
    EXPECT_EQ(gone.decoration(D::Shadow), nullptr);
    frames(1);
}

TEST_F(CardTest, HostileCardsCannotBeDraggedAndEnemiesWalk) {
    start_game();
    Card& enemy = spawn("30990034508106", {2, 0, 0}, false);
    EXPECT_FALSE(enemy.can_drag);
    ASSERT_NE(enemy.game_object().get<fog::Monster>(), nullptr);
    EXPECT_EQ(enemy.game_object().get<fog::Monster>()->cd.get(), &enemy);
}

// The arguments are uses, health and food value, all different so that a mix-up shows. The kind
// decides which of them land: the food takes 3 and 9, the human takes 7, and the chest takes 3 but
// keeps the price of 1 from its id.
TEST_F(CardTest, UpdateValuesOverwritesOnlyWhatTheKindShows) {
    start_game();
    Card& food = spawn("51010100000002", {-2, 0, 0}, false);
    food.udpateValues(3, 7, 9);
    EXPECT_EQ(food.trans_count, 3);
    EXPECT_EQ(food.food_value, 9);
    EXPECT_EQ(food.right_text->text(), "9");

    Card& human = spawn("10050111505102", {0, 0, 0}, false);
    human.udpateValues(3, 7, 9);
    EXPECT_EQ(human.health, 7);
    EXPECT_EQ(human.food_value, 1);  // what a human eats per day is never overwritten
    EXPECT_EQ(human.right_text->text(), "7");

    Card& building = spawn("60010000000005", {2, 0, 0}, false);
    building.udpateValues(3, 7, 9);
    EXPECT_EQ(building.trans_count, 3);
    EXPECT_EQ(building.price, 1);
}

// The first saved entry describes the root itself, so three entries make three cards, not four. An
// entry starts with the id, then uses and health; it may also be the bare id, like the third.
TEST_F(CardTest, LoadInitRebuildsAStackWithItsNumbers) {
    start_game();
    auto before = gc().all_card_list.size();
    eng::GameObject& obj = scene().instantiate(gc().card, {1, 1, 0});
    Card& root = *obj.get<Card>();
    root.Load_Init({1, 1, 0}, "60010000000005",
                   {"60010000000005,999,0,0", "10050111505102, 998 , 3 ,1", "51010100000002"}, 999, 0, 0, 12);
    frames(40);
    EXPECT_EQ(root.price, 12);  // a chest's coins come from the file, not from its id
    ASSERT_EQ(root.cards.size(), 3u);
    EXPECT_EQ(root.cards_id,
              (std::vector<std::string>{"60010000000005", "10050111505102", "51010100000002"}));
    Card& second = *root.cards[1];
    Card& third = *root.cards[2];
    EXPECT_EQ(second.parent_card(), &root);
    EXPECT_EQ(third.parent_card(), &second);
    EXPECT_EQ(second.health, 3);  // numbers with spaces around them read as they always have
    EXPECT_EQ(second.trans_count, 998);
    // Each card sits 0.3 lower and 0.01 nearer than the one below it, wherever the root settles.
    eng::Vec3 r = root.transform().position(), t = third.transform().position();
    // Two steps down the stack: 2 * -0.3 = -0.6 and 2 * -0.01 = -0.02.
    EXPECT_NEAR(t.y - r.y, -0.6f, 1e-4);
    EXPECT_NEAR(t.z - r.z, -0.02f, 1e-4);
    EXPECT_EQ(gc().all_card_list.size(), before + 3);
    // The chest holds the only coins here, so the total shows that the restored price is counted
    // and not the 1 in the id.
    EXPECT_EQ(gc().coin_count, 12);
}

TEST_F(CardTest, RestoredIdeaCardHasNoIdea) {
    start_game();
    eng::GameObject& obj = scene().instantiate(gc().card, {0, 0, 0});
    Card& idea = *obj.get<Card>();
    idea.Init("90010000000001", "1");
    EXPECT_TRUE(idea.formula_id.empty());
}

}  // namespace

namespace {

// Relative luminance of an sRGB colour: each channel, from 0 to 1, is turned into linear light and
// weighted by how bright it looks. The weights add up to 1, so white gives 1 and black 0.
double luminance(const eng::Color& c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Lighter over darker, so the order of the arguments does not matter. Black on white gives 1.05 /
// 0.05 = 21, and the added 0.05 keeps black from dividing by zero.
double contrast(const eng::Color& a, const eng::Color& b) {
    double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// One card of every kind, with what its corners count: "" = no number there.
struct CornerCase {
    const char* id;
    const char* right_mark;
    const char* left_mark;
};

// Kinds 0 to 9 in order, one row each. Kinds 1 to 3 have a number on the right, 4, 6, 7 and 9 on
// the left, 5 on both sides, 0 and 8 on neither. A new kind is tested below only once it has a row
// here.
const CornerCase kCorners[] = {
    {"01000000000001", "", ""},
    {"10050111505102", "emoji:2764-FE0F", ""},
    {"20050012505102", "emoji:2764-FE0F", ""},
    {"30040011404101", "emoji:2764-FE0F", ""},
    {"43010000000002", "", "emoji:1FA99"},
    {"51030400000008", "emoji:1F374", "emoji:1FA99"},
    {"60021200000001", "", "emoji:1FA99"},
    {"71010000000001", "", "emoji:1FA99"},
    {"80000000000002", "", ""},
    {"90010000000001", "", "emoji:1FA99"},
};

}  // namespace

TEST_F(CardTest, EveryKindsNameReadsOnItsBackground) {
    start_game();
    for (const CornerCase& c : kCorners) {
        Card& card = spawn(c.id, {0, 0, 0}, false);
        ASSERT_NE(card.bg.get(), nullptr);
        // A ratio of 4.5 is the usual minimum for normal text; the colours are those the card
        // really got when spawned.
        EXPECT_GE(contrast(card.name_text->color, card.bg->color), 4.5) << c.id;
    }
}

TEST_F(CardTest, CornerMarksShowOnlyBesideTheirNumbers) {
    start_game();
    for (const CornerCase& c : kCorners) {
        SCOPED_TRACE(c.id);
        Card& card = spawn(c.id, {0, 0, 0}, false);
        // A third child would read as a card stacked on this one.
        EXPECT_EQ(card.game_object().transform().child_count(), 2);
        // An empty want stands for a corner without a number: mark hidden, text empty. Otherwise
        // both must show, so a mark never stands alone. A failed ASSERT_NE leaves only this
        // lambda, and the other corner is still checked.
        auto check = [](eng::SpriteRenderer* mark, eng::TextLabel* number, const char* want) {
            ASSERT_NE(mark, nullptr);
            bool shown = *want != '\0';
            EXPECT_EQ(mark->visible, shown);
            EXPECT_EQ(number->text().empty(), !shown);
            if (shown) {
                EXPECT_EQ(mark->picture, want);
            }
        };
        check(card.right_mark.get(), card.right_text.get(), c.right_mark);
        check(card.left_mark.get(), card.left_text.get(), c.left_mark);
    }
}
