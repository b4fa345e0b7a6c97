#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/render/screen.h"
#include "game/board/card_template.h"
#include "game/board/indicator.h"
#include "game/core/card.h"
#include "game/core/free_spot.h"
#include "game/flow/camera_controller.h"
#include "game/flow/screen_layout.h"
#include "game/flow/screens.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"
#include "game/screens_fixture.h"

namespace {

using namespace screenstest;

// The layout of a window whose corners and edges the platform reserves (a notch, a gesture bar).
class SafeAreaTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        start_game(1, "Game");
    }
    void TearDown() override {
        eng::set_screen_density(1);
        ScreensFixture::TearDown();
    }
    void window(eng::Vec2 size, float density, eng::ScreenBox safe) {
        eng::set_screen_density(density);
        eng::Camera* cam = scene().main_camera();
        cam->set_viewport(size);
        cam->set_safe_area(safe);
        frames(2);
    }
    // Taps the card and gives the describe panel's box on screen; false when no panel opened.
    bool describe(const fog::Card& c, eng::Vec2 size, eng::ScreenBox& panel) {
        const eng::Vec3 at = c.transform().position();
        press(at);
        release(at);
        seconds(0.5);
        if (!gc().describle_down) return false;
        panel = eng::screen_box(*gc().describle_notice, size);
        return true;
    }
};

struct SafeCase {
    const char* name;
    eng::Vec2 size;
    float density;
    eng::ScreenBox safe;
};

class SafeAreas : public SafeAreaTest, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(SafeAreas, ControlsKeepToTheSafeAreaAndTheBoardToWhatTheBandsLeave) {
    const SafeCase& c = GetParam();
    window(c.size, c.density, c.safe);
    const auto controls = fog::screen_controls(scene());
    int shown = 0;
    for (const auto& ctl : controls) {
        if (!ctl.shown) continue;
        ++shown;
        EXPECT_TRUE(c.safe.contains(ctl.rect)) << ctl.name << " at " << ctl.rect.x << "," << ctl.rect.y;
        for (const auto& other : controls) {
            if (other.shown && &other != &ctl) {
                EXPECT_FALSE(ctl.rect.overlaps(other.rect)) << ctl.name << " / " << other.name;
            }
        }
    }
    EXPECT_GE(shown, 8);
    // The board view lies inside the safe area, clear of every band; the first view shows the board's whole
    // height, and the widest zoom the whole board.
    const fog::ScreenLayout& layout = *fog::ScreenLayout::instance;
    const eng::ScreenBox view = layout.board_view();
    EXPECT_TRUE(c.safe.contains(view));
    for (const eng::ScreenBox& band : layout.bands()) EXPECT_FALSE(band.overlaps(view));
    eng::Camera& cam = *scene().main_camera();
    auto board_on_screen = [&] {
        const fog::WorldBox b = fog::board_extent(gc());
        return fog::world_box_on_screen(cam, {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2, 0},
                                        {b.width(), b.height()});
    };
    const eng::ScreenBox first = board_on_screen();
    EXPECT_GE(first.y, view.y - 1);
    EXPECT_LE(first.y + first.h, view.y + view.h + 1);
    cam.ortho_size = cam.game_object().get<fog::CameraController>()->widest();
    frames(1);
    const eng::ScreenBox board = board_on_screen();
    EXPECT_TRUE(view.contains(board, 1)) << board.x << "," << board.y << " " << board.w << "x" << board.h;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SafeAreas,
    ::testing::Values(SafeCase{"PhoneWithNotchAndGestureBar", {1080, 2400}, 2.625f, {0, 140, 1080, 2180}},
                      SafeCase{"LandscapeWithCutOut", {2400, 1080}, 2.625f, {130, 0, 2140, 1030}},
                      SafeCase{"SmallestWindow", {320, 320}, 1, {0, 0, 320, 320}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turning the window from landscape to portrait and back lays everything out again, and the camera starts
// from the whole board each time.
TEST_F(SafeAreaTest, ARotatedWindowIsLaidOutAgain) {
    window({1280, 720}, 1, {0, 0, 1280, 720});
    const float landscape = scene().main_camera()->ortho_size;
    EXPECT_FALSE(fog::ScreenLayout::instance->portrait());
    window({720, 1280}, 1, {0, 0, 720, 1280});
    EXPECT_TRUE(fog::ScreenLayout::instance->portrait());
    EXPECT_GT(scene().main_camera()->ortho_size, landscape);
    EXPECT_GT(gc().strip_scale, 0.99f);
    window({1280, 720}, 1, {0, 0, 1280, 720});
    EXPECT_FALSE(fog::ScreenLayout::instance->portrait());
    EXPECT_FLOAT_EQ(scene().main_camera()->ortho_size, landscape);
}

// Zoomed in, the board reaches under the bottom band. A pack that comes to rest there (clamped into the
// board, or pushed) moves back into view, so a press on it opens the pack and not the book.
class PackUnderTheInterface : public SafeAreaTest, public ::testing::WithParamInterface<eng::Vec2> {};

TEST_P(PackUnderTheInterface, MovesBackIntoViewAndTakesTheTap) {
    const eng::Vec2 size = GetParam();
    window(size, 1, {0, 0, size.x, size.y});
    eng::Camera& cam = *scene().main_camera();
    cam.ortho_size = fog::kClosestSize;
    cam.transform().set_position({0, -0.5f, -50});
    scene().find("Task_Btn")->set_active(true);  // shown once the first task is done
    frames(1);
    // Under the book button, at the bottom right of the view.
    const fog::ScreenControl* book = nullptr;
    const auto controls = fog::screen_controls(scene());
    for (const auto& c : controls)
        if (c.name == "Click_Task_Show" && c.shown) book = &c;
    ASSERT_NE(book, nullptr);
    eng::Vec3 at = cam.screen_to_world({book->rect.x + book->rect.w / 2, book->rect.y + book->rect.h / 2});
    at.y = std::max(at.y, gc().min_y);
    eng::GameObject& obj = scene().instantiate("CardArray", {at.x, at.y, 0});
    auto& pack = *obj.get<fog::CardArray>();
    pack.spawn_pos = {at.x, at.y, 0};
    pack.id_list = {"71010000000001"};
    pack.percent_list = {100};
    pack.card_num = 2;
    frames(30);

    const eng::Vec3 p = obj.transform().position();
    const eng::ScreenBox box = fog::world_box_on_screen(cam, p, obj.get<eng::Area>()->size());
    for (const eng::ScreenBox& band : fog::ScreenLayout::instance->bands())
        EXPECT_FALSE(band.overlaps(box)) << "the pack rests under a band at " << p.x << "," << p.y;
    EXPECT_EQ(scene().pointer_target(cam.world_to_screen(p)), &obj);
}

std::string window_name(const ::testing::TestParamInfo<eng::Vec2>& info) {
    return "w" + std::to_string(static_cast<int>(info.param.x)) + "_" +
           std::to_string(static_cast<int>(info.param.y));
}

INSTANTIATE_TEST_SUITE_P(Windows, PackUnderTheInterface,
                         ::testing::Values(eng::Vec2{1280, 720}, eng::Vec2{540, 960}), window_name);

// The lowest edge of anything drawn for a strip item, its drag frame and glow included.
float lowest_drawn(const eng::GameObject& obj) {
    float low = obj.transform().position().y;
    if (const auto* sp = obj.get<eng::SpriteRenderer>())
        low = std::min(low, obj.transform().position().y - sp->size.y * obj.transform().lossy_scale().y / 2);
    for (const eng::Transform* c : obj.transform().children())
        low = std::min(low, lowest_drawn(c->game_object()));
    return low;
}

class StripOverTheTopRow : public SafeAreaTest, public ::testing::WithParamInterface<eng::Vec2> {};

// A card in the board's top row runs its timer bar under the shop strip, not into it.
TEST_P(StripOverTheTopRow, LeavesRoomForATopCardsTimerBar) {
    const eng::Vec2 size = GetParam();
    window(size, 1, {0, 0, size.x, size.y});
    std::vector<eng::GameObject*> strip;
    for (eng::GameObject* root : scene().roots())
        if (root->get<fog::Buy_Btn>() || root->name == "Sell_Area") strip.push_back(root);
    ASSERT_GE(strip.size(), 2u);
    for (eng::GameObject* item : strip) {
        SCOPED_TRACE(item->name);
        const eng::Vec3 above = item->transform().position();
        fog::Card& card = spawn("71010000000001", {above.x, gc().max_y, 0});
        card.show_decoration(fog::Card::Decoration::ProgressBar, true);
        frames(2);
        eng::GameObject* bar = card.made_decoration(fog::Card::Decoration::ProgressBar);
        ASSERT_NE(bar, nullptr);
        const float bar_top = bar->transform().position().y + bar->get<eng::FillImage>()->size.y / 2;
        EXPECT_NEAR(card.transform().position().y, gc().max_y, 0.01f) << "the card is not in the top row";
        EXPECT_LT(bar_top, lowest_drawn(*item)) << "the timer bar runs into the strip";
        card.Destroy_Card(card.transform(), false, false);
        frames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, StripOverTheTopRow,
                         ::testing::Values(eng::Vec2{1280, 720}, eng::Vec2{540, 960}), window_name);

// Every shop button takes a pile of coins dragged onto it, the upright strip's upper row too.
TEST_P(StripOverTheTopRow, EveryShopButtonIsInADraggedPilesReach) {
    const eng::Vec2 size = GetParam();
    window(size, 1, {0, 0, size.x, size.y});
    for (eng::GameObject* root : scene().roots()) {
        auto* shop = root->get<fog::Buy_Btn>();
        if (!shop) continue;
        SCOPED_TRACE(root->name);
        const size_t before = fog::board_packs(scene()).size();
        fog::Card& pile = spawn("01000000000001", {0, 0, 0});
        for (int i = 1; i < shop->cost_value; ++i) stack(spawn("01000000000001", {1.5f, -1, 0}), pile);
        ASSERT_EQ(static_cast<int>(pile.cards.size()), shop->cost_value);
        // Taken by the bottom coin's title strip, which the coins above leave uncovered.
        const eng::Vec3 grip{0, 0.6f, 0};
        drag(pile.transform().position() + grip, root->transform().position() + grip, 20);
        seconds(2);
        EXPECT_EQ(fog::board_packs(scene()).size(), before + 1) << "the pile did not buy the pack";
    }
}

struct PackView {
    const char* name;
    eng::Vec2 window;
    bool closest;  // zoomed in as far as it goes, else the window's first view
    float pan_x;   // camera moved sideways by this much before the taps
    bool room;     // the view has room for every card of the pack clear of the others
    friend void PrintTo(const PackView& c, std::ostream* os) { *os << c.name; }
};

class PackCardsInView : public SafeAreaTest, public ::testing::WithParamInterface<PackView> {};

// The cards a tapped pack releases land where they show whole in the board view, whatever the window's
// shape and wherever the camera looks (the pack being in view, as the player taps it).
TEST_P(PackCardsInView, EveryReleasedCardShowsWhole) {
    const PackView c = GetParam();
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        start_game(seed, "Game");
        window(c.window, 1, {0, 0, c.window.x, c.window.y});
        eng::Camera& cam = *scene().main_camera();
        if (c.closest) cam.ortho_size = fog::kClosestSize;
        cam.transform().set_position(cam.transform().position() + eng::Vec3{c.pan_x, 0, 0});
        frames(1);
        const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
        fog::CardArray* starter = fog::board_packs(scene()).at(0);
        ASSERT_TRUE(view.contains(fog::world_box_on_screen(cam, starter->transform().position(), {1, 1})));
        const size_t n = starter->id_list.size();
        while (!starter->id_list.empty()) starter->tap();
        ASSERT_EQ(gc().all_card_list.size(), n);
        for (const auto& ref : gc().all_card_list) {
            const eng::ScreenBox box =
                fog::world_box_on_screen(cam, ref->spawn_pos, {fog::kCardWidth, fog::kCardHeight});
            EXPECT_TRUE(view.contains(box, 1)) << ref->objectID << " lands at " << ref->spawn_pos.x << ","
                                               << ref->spawn_pos.y << ": " << box.x << "," << box.y;
            EXPECT_TRUE(gc().on_board(ref->spawn_pos));
            // Nor over another card dealt just before it, still flying to its place.
            for (const auto& other : gc().all_card_list) {
                if (other == ref || !c.room) continue;
                const eng::Vec3 d = other->spawn_pos - ref->spawn_pos;
                EXPECT_FALSE(std::abs(d.x) < fog::kCardWidth && std::abs(d.y) < fog::kCardHeight)
                    << ref->objectID << " lands over " << other->objectID;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PackCardsInView,
                         ::testing::Values(PackView{"phone", {540, 960}, false, 0, true},
                                           PackView{"tall_phone", {540, 1200}, false, 0, true},
                                           PackView{"phone_closest_panned", {540, 960}, true, 1, false},
                                           PackView{"desktop", {1280, 720}, false, 0, true},
                                           PackView{"desktop_closest", {1280, 720}, true, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BubbleCase {
    const char* name;
    eng::Vec2 window;
    std::vector<eng::Vec2> cards;  // from the view's middle, world units; the tip points at the first
    bool glide;                    // from the first card to the second
    bool room;                     // a place clear of every card exists
    friend void PrintTo(const BubbleCase& c, std::ostream* os) { *os << c.name; }
};

class TipBubble : public SafeAreaTest, public ::testing::WithParamInterface<BubbleCase> {};

// A tip's text shows whole in the board view, under the strip, and over none of the cards around the one it
// points at, where the board leaves room for that.
TEST_P(TipBubble, ShowsWholeAndOffTheCardsAround) {
    const BubbleCase c = GetParam();
    window(c.window, 1, {0, 0, c.window.x, c.window.y});
    const fog::BoardArea view = *gc().board_in_view();
    const eng::Vec2 mid{(view.min_x + view.max_x) / 2, (view.min_y + view.max_y) / 2};
    auto at = [&](eng::Vec2 d) {
        // "right" edge cases give x past the view: they stand for the last column that shows whole.
        return eng::Vec3{std::min(mid.x + d.x, view.max_x - 0.7f), mid.y + d.y, 0};
    };
    std::vector<fog::Card*> cards;
    for (eng::Vec2 d : c.cards) cards.push_back(&spawn("71010000000001", at(d), false));
    frames(40);
    eng::GameObject& obj = scene().instantiate("Indicator", cards[0]->transform().position());
    auto& ind = *obj.get<fog::Indicator>();
    ind.start_trans = &cards[0]->game_object();
    ind.end_trans = &cards[c.glide ? 1 : 0]->game_object();
    ind.is_move = true;
    // At the glide's two ends (just after a glide starts, just before it ends), or resting on its card.
    for (double wait : {0.05, 0.9}) {
        seconds(wait);
        SCOPED_TRACE(wait);
        const eng::Transform& tip = *obj.transform().child(2);
        const eng::Vec2 size = tip.game_object().get<eng::SpriteRenderer>()->size;
        const eng::Vec3 p = tip.position();
        EXPECT_GE(p.x - size.x / 2, view.min_x - 0.01f);
        EXPECT_LE(p.x + size.x / 2, view.max_x + 0.01f) << "the text runs past the window's side";
        EXPECT_GE(p.y - size.y / 2, view.min_y - 0.01f);
        EXPECT_LE(p.y + size.y / 2, std::min(view.max_y, gc().max_y + fog::Indicator::kRoomAbove) + 0.01f);
        if (!c.room) continue;
        for (const fog::Card* card : cards) {
            const eng::Vec3 q = card->transform().position();
            const bool clear = std::abs(p.x - q.x) >= (size.x + fog::kCardWidth) / 2 - 0.01f ||
                               std::abs(p.y - q.y) >= (size.y + fog::kCardHeight) / 2 - 0.01f;
            EXPECT_TRUE(clear) << "the text lies over the card at " << q.x << "," << q.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TipBubble,
    ::testing::Values(
        BubbleCase{"phone_neighbour_up_right", {540, 960}, {{0, -1}, {1.4f, 0.3f}}, false, true},
        BubbleCase{"desktop_neighbour_up_right", {1280, 720}, {{0, -1}, {1.4f, 0.3f}}, false, true},
        BubbleCase{"phone_neighbours_up_both_sides",
                   {540, 960},
                   {{0, -1}, {-1.4f, 0.3f}, {1.4f, 0.3f}},
                   false,
                   true},
        BubbleCase{"phone_at_the_right_edge", {540, 960}, {{9, 0}}, false, true},
        BubbleCase{"desktop_at_the_right_edge", {1280, 720}, {{9, 0}}, false, true},
        BubbleCase{
            "phone_glide_past_a_neighbour", {540, 960}, {{-1.5f, -1}, {1.5f, -1}, {-1.5f, 0.4f}}, true, true},
        BubbleCase{"phone_hemmed_in",
                   {540, 960},
                   {{0, 0},
                    {-1.2f, 0},
                    {1.2f, 0},
                    {0, 1.5f},
                    {0, -1.5f},
                    {-1.2f, 1.5f},
                    {1.2f, 1.5f},
                    {-1.2f, -1.5f},
                    {1.2f, -1.5f}},
                   false,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A card put down over a resting tip's text, or over where a pointed-at card's text will go, sends the
// text to a clear place within a few frames, and the text follows its card when the card is moved.
TEST_F(SafeAreaTest, ATipsTextLeavesACardPutOverItAndFollowsItsCard) {
    window({1280, 720}, 1, {0, 0, 1280, 720});
    const fog::BoardArea view = *gc().board_in_view();
    const eng::Vec3 mid{(view.min_x + view.max_x) / 2, (view.min_y + view.max_y) / 2, 0};
    fog::Card& card = spawn("71010000000001", mid, false);
    fog::Card& other = spawn("71010000000001", mid + eng::Vec3{0, -4, 0}, false);
    frames(40);
    eng::GameObject& obj = scene().instantiate("Indicator", mid);
    auto& ind = *obj.get<fog::Indicator>();
    ind.start_trans = ind.end_trans = &card.game_object();
    ind.is_move = true;
    frames(20);
    ASSERT_EQ(ind.place(), fog::Indicator::Place::Above);
    const eng::Transform& tip = *obj.transform().child(2);
    const eng::Vec2 size = tip.game_object().get<eng::SpriteRenderer>()->size;
    auto text_clear_of = [&](const fog::Card& c) {
        const eng::Vec3 p = tip.position(), q = c.transform().position();
        return std::abs(p.x - q.x) >= (size.x + fog::kCardWidth) / 2 - 0.01f ||
               std::abs(p.y - q.y) >= (size.y + fog::kCardHeight) / 2 - 0.01f;
    };
    // Long at rest, the tip then finds a card put down over its text.
    frames(120);
    other.transform().set_position(tip.position() + eng::Vec3{0, 0.3f, 0});
    frames(6);
    EXPECT_NE(ind.place(), fog::Indicator::Place::Above);
    EXPECT_TRUE(text_clear_of(other));
    // Its card carried well away: the text goes with it, back over it.
    card.transform().set_position(mid + eng::Vec3{0, -3, 0});
    frames(2);
    EXPECT_EQ(ind.place(), fog::Indicator::Place::Above);
    EXPECT_TRUE(text_clear_of(other));
}

struct TipCase {
    const char* name;
    eng::Vec2 window;
    eng::Vec2 at;  // where the card lies, as fractions of the board view (y down)
};

class DescribeNearItsCard : public SafeAreaTest, public ::testing::WithParamInterface<TipCase> {};

// The describe panel shows whole inside the window and never over the card it describes, wherever on the
// board that card lies.
TEST_P(DescribeNearItsCard, ShowsInTheWindowAndOffTheCard) {
    const TipCase c = GetParam();
    window(c.window, 1, {0, 0, c.window.x, c.window.y});
    eng::Camera& cam = *scene().main_camera();
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    eng::Vec3 at = cam.screen_to_world({view.x + view.w * c.at.x, view.y + view.h * c.at.y});
    fog::Card& card = spawn("71010000000001", {at.x, at.y, 0});
    at = card.transform().position();
    eng::ScreenBox panel;
    ASSERT_TRUE(describe(card, c.window, panel));
    const eng::ScreenBox seen = fog::world_box_on_screen(cam, at, {fog::kCardWidth, fog::kCardHeight});
    EXPECT_TRUE((eng::ScreenBox{0, 0, c.window.x, c.window.y}.contains(panel)))
        << "the panel at " << panel.x << "," << panel.y << " runs out of the window";
    EXPECT_FALSE(panel.overlaps(seen)) << "the panel covers its card at " << seen.x << "," << seen.y;
}

INSTANTIATE_TEST_SUITE_P(Spots, DescribeNearItsCard,
                         ::testing::Values(TipCase{"phone_low_left", {540, 960}, {0.2f, 0.85f}},
                                           TipCase{"phone_low_right", {540, 960}, {0.8f, 0.85f}},
                                           TipCase{"phone_high_left", {540, 960}, {0.2f, 0.25f}},
                                           TipCase{"desktop_low_left", {1280, 720}, {0.15f, 0.85f}},
                                           TipCase{"desktop_low_right", {1280, 720}, {0.85f, 0.85f}},
                                           TipCase{"wide_low_left", {2560, 1080}, {0.1f, 0.85f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using namespace screenstest;

// In a wide window the describe panel keeps off the far side's lower cards when they would sit under it,
// and still off its own card: it takes the corner that hides no card.
TEST_F(SafeAreaTest, WideDescribePanelTakesTheCornerThatHidesNoCard) {
    for (eng::Vec2 size : {eng::Vec2{1280, 720}, eng::Vec2{2560, 1080}}) {
        SCOPED_TRACE(size.x);
        start_game(1, "Game");
        window(size, 1, {0, 0, size.x, size.y});
        eng::Camera& cam = *scene().main_camera();
        const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
        auto card_at = [&](float fx, float fy) -> fog::Card& {
            const eng::Vec3 at = cam.screen_to_world({view.x + view.w * fx, view.y + view.h * fy});
            return spawn("71010000000001", {at.x, at.y, 0}, false);
        };
        fog::Card& tapped = card_at(0.12f, 0.85f);
        std::vector<fog::Card*> far = {&card_at(0.75f, 0.85f), &card_at(0.88f, 0.85f),
                                       &card_at(0.82f, 0.68f)};
        frames(40);
        eng::ScreenBox panel;
        ASSERT_TRUE(describe(tapped, size, panel));
        EXPECT_TRUE((eng::ScreenBox{0, 0, size.x, size.y}.contains(panel)));
        auto seen = [&](const fog::Card& c) {
            return fog::world_box_on_screen(cam, c.transform().position(),
                                            {fog::kCardWidth, fog::kCardHeight});
        };
        EXPECT_FALSE(panel.overlaps(seen(tapped))) << "the panel covers its card";
        for (const fog::Card* c : far)
            EXPECT_FALSE(panel.overlaps(seen(*c)))
                << "the panel covers the card at " << seen(*c).x << "," << seen(*c).y << " (panel " << panel.x
                << "," << panel.y << ")";
        press({0, -2.5f, 0});  // the empty board closes it
        release({0, -2.5f, 0});
    }
}

}  // namespace

namespace {

using namespace screenstest;

// A card in the board's top row, right under the shop strip, takes a press anywhere on its face that shows
// in the board view: no touch target of the strip or of the bands reaches over it, at the first view and
// zoomed in.
TEST_F(SafeAreaTest, ATopRowCardTakesEveryPressOnItsFace) {
    for (eng::Vec2 size : {eng::Vec2{1280, 720}, eng::Vec2{540, 960}}) {
        SCOPED_TRACE(size.x);
        start_game(1, "Game");
        for (fog::CardArray* p : fog::board_packs(scene())) scene().destroy(p->game_object());
        window(size, 1, {0, 0, size.x, size.y});
        eng::Camera& cam = *scene().main_camera();
        fog::Card& card = spawn("71010000000001", {0, gc().max_y, 0});
        const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
        for (float zoom : {cam.ortho_size, fog::kClosestSize}) {
            cam.ortho_size = zoom;
            for (float x = gc().min_x; x <= gc().max_x; x += 0.5f) {
                card.transform().set_position({x, gc().max_y, 0});
                frames(3);
                const eng::Vec3 p = card.transform().position();
                for (float dy = -0.7f; dy <= 0.71f; dy += 0.2f)
                    for (float dx = -0.5f; dx <= 0.51f; dx += 0.25f) {
                        const eng::Vec2 at = cam.world_to_screen({p.x + dx, p.y + dy, 0});
                        if (!view.contains({at.x, at.y, 0, 0}, 0)) continue;  // under a band: the band's
                        const eng::GameObject* hit = scene().pointer_target(at);
                        EXPECT_EQ(hit, &card.game_object())
                            << "a press at " << dx << "," << dy << " on the card at " << p.x << "," << p.y
                            << " (size " << zoom << ") goes to " << (hit ? hit->name : "nothing");
                    }
            }
        }
    }
}

}  // namespace

namespace {

using namespace screenstest;

struct PanelCase {
    const char* name;
    eng::Vec2 window;
    bool row_clear;  // the board's bottom row lies far enough above the band for a one-line panel
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class DescribePanelHeight : public SafeAreaTest, public ::testing::WithParamInterface<PanelCase> {};

// The describe panel is as tall as its text needs: a one-line text hides less of the board's row by the
// band (where the row lies high enough, none of it), a longer one grows it (up to its built height) from the
// same edge, and its text keeps inside.
TEST_P(DescribePanelHeight, GrowsWithItsTextFromTheEdgeByTheBand) {
    const eng::Vec2 size = GetParam().window;
    window(size, 1, {0, 0, size.x, size.y});
    eng::Camera& cam = *scene().main_camera();
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    // Described high on the board, the panel goes low (in a wide window to the right, by the band's
    // controls); a card lies in the board's bottom row.
    const eng::Vec3 high = cam.screen_to_world({view.x + view.w * 0.3f, view.y + view.h * 0.2f});
    fog::Card& tapped = spawn("71010000000001", {high.x, high.y, 0}, false);
    fog::Card& low = spawn("71010000000004", {high.x, gc().min_y, 0}, false);
    frames(40);
    eng::ScreenBox short_panel;
    ASSERT_TRUE(describe(tapped, size, short_panel));
    const eng::ScreenBox row =
        fog::world_box_on_screen(cam, low.transform().position(), {fog::kCardWidth, fog::kCardHeight});
    // Rows of the bottom card that the panel hides, drawn as short as it is and as tall as built.
    const float k = eng::screen_scale(size);
    const float bottom = short_panel.y + short_panel.h;
    auto hidden = [&](float top) {
        return std::max(0.0f, std::min(bottom, row.y + row.h) - std::max(top, row.y));
    };
    const float built = hidden(bottom - fog::DescribeTip::kBuiltHeight * k);
    EXPECT_LT(hidden(short_panel.y), built) << "panel top " << short_panel.y << ", card top " << row.y;
    if (GetParam().row_clear) {
        EXPECT_EQ(hidden(short_panel.y), 0.0f) << "panel top " << short_panel.y << ", card top " << row.y;
    }
    EXPECT_TRUE((eng::ScreenBox{0, 0, size.x, size.y}.contains(short_panel)));
    for (const auto& ctl : fog::screen_controls(scene())) {
        if (ctl.shown) {
            EXPECT_FALSE(short_panel.overlaps(ctl.rect)) << "the panel runs under " << ctl.name;
        }
    }

    std::string words;
    for (int i = 0; i < 30; ++i) words += "stone and wood ";
    gc().describle_text->set_text(words + "\n" + words);
    frames(2);
    const eng::ScreenBox tall = eng::screen_box(*gc().describle_notice, size);
    EXPECT_GT(tall.h, short_panel.h);
    EXPECT_LE(tall.h, fog::DescribeTip::kBuiltHeight * k + 0.5f);
    EXPECT_NEAR(tall.y + tall.h, short_panel.y + short_panel.h, 0.5f) << "the lower edge stays";
    const eng::GameObject& text = gc().describle_text->game_object();
    const eng::Vec2 text_px = eng::screen_position(text, size);
    const eng::Vec2 box = gc().describle_text->box;
    EXPECT_GE(text_px.y - box.y * k / 2, tall.y - 0.5f);
    EXPECT_LE(text_px.y + box.y * k / 2, tall.y + tall.h + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Windows, DescribePanelHeight,
                         ::testing::Values(PanelCase{"phone", {540, 960}, false},
                                           PanelCase{"tall_phone", {540, 1200}, true},
                                           PanelCase{"desktop", {1280, 720}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
