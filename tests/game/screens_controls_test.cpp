#include <gtest/gtest.h>

#include "game/flow/day_steps.h"
#include "game/progress/buy_btn.h"
#include "game/screens_fixture.h"

namespace {

using namespace screenstest;

constexpr const char* kVillager = "10050111505102";  // a human: price 0
constexpr const char* kWood = "71010000000001";      // price 1

class ControlsTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        start_game(1, "Game");
        gc().Click_Day_Load(false);
        frames(2);
        ASSERT_TRUE(gc().is_day_start);
    }
    float day() { return gc().current_load_value; }
    bool mask_shown() { return gc().cavans_mask && gc().cavans_mask->active_self(); }
    bool page_shown() { return gc().task_page && gc().task_page->active_self(); }
    bool panel_down() { return gc().describle_notice->get<eng::Animator>()->get_bool("Down"); }
    bool price_shown() { return gc().price_text->game_object().active_in_hierarchy(); }
    void press_card(fog::Card& c) {
        press(c.transform().position());
        release(c.transform().position());
        frames(2);
    }
    fog::Buy_Btn& a_shop() {
        fog::Buy_Btn* btn = nullptr;
        walk([&](eng::GameObject& o) {
            if (auto* b = o.get<fog::Buy_Btn>(); b && !btn && o.active_in_hierarchy()) btn = b;
        });
        EXPECT_NE(btn, nullptr);
        return *btn;
    }
};

// The mask also keeps the paused board from being played: a press on a card under it picks nothing up.
TEST_F(ControlsTest, PauseStopsTheDayUntilContinued) {
    fog::Card& wood = spawn(kWood, {2.5f, 1.5f, 0});
    tap_control("Game_Stop");
    EXPECT_FALSE(gc().is_day_start);
    EXPECT_TRUE(mask_shown());
    float at = day();
    press(wood.transform().position());
    EXPECT_FALSE(gc().isClick);
    release(wood.transform().position());
    seconds(1);
    EXPECT_EQ(day(), at);

    tap_control("Game_Continue");
    EXPECT_TRUE(gc().is_day_start);
    EXPECT_FALSE(mask_shown());
    seconds(1);
    EXPECT_GT(day(), at);
}

TEST_F(ControlsTest, SpeedSwitchesTo2XAndBackTo1X) {
    EXPECT_EQ(gc().time_scale, 1);
    EXPECT_EQ(gc().time_scale_text->text(), "1X");
    tap_control("Game_Quick");
    EXPECT_EQ(gc().time_scale, 2);
    EXPECT_EQ(gc().time_scale_text->text(), "2X");
    tap_control("Game_Quick");
    EXPECT_EQ(gc().time_scale, 1);
    EXPECT_EQ(gc().time_scale_text->text(), "1X");
}

TEST_F(ControlsTest, TaskWindowPausesTheDayThatResumesAfterTheClosingFade) {
    scene().find("Task_Btn")->set_active(true);  // shown once the board holds a few cards
    tap_control("Click_Task_Show");
    EXPECT_TRUE(page_shown());
    EXPECT_FALSE(gc().is_day_start);
    float at = day();
    seconds(1);
    EXPECT_EQ(day(), at);
    // The corner controls would lie over the window's close control.
    EXPECT_EQ(shown("Game_Quick"), nullptr);

    tap_control("Click_Task_Hide");
    seconds(0.5);
    EXPECT_FALSE(gc().is_day_start);
    EXPECT_TRUE(page_shown());
    seconds(0.15);
    EXPECT_TRUE(gc().is_day_start);
    EXPECT_FALSE(page_shown());
    seconds(0.5);
    EXPECT_GT(day(), at);
    EXPECT_NE(shown("Game_Quick"), nullptr);
}

// What happens within the 0.6 s of the closing fade: reopening keeps the book up and the day paused; a pause
// keeps the day paused behind its mask.
TEST_F(ControlsTest, ClosingFadeYieldsToAReopenOrAPause) {
    gc().Click_Task_Show();
    gc().Click_Task_Hide();
    seconds(0.3);
    gc().Click_Task_Show();
    seconds(1);
    EXPECT_TRUE(page_shown());
    EXPECT_FALSE(gc().is_day_start);

    gc().Click_Task_Hide();
    seconds(0.3);
    gc().Game_Stop();
    seconds(1);
    EXPECT_FALSE(page_shown());
    EXPECT_FALSE(gc().is_day_start);
    gc().Game_Continue();
    EXPECT_TRUE(gc().is_day_start);
}

TEST_F(ControlsTest, DescribePanelOpensOnceAndHidesAZeroPrice) {
    fog::Card& wood = spawn(kWood, {2.5f, 1.5f, 0});
    fog::Card& villager = spawn(kVillager, {-2.5f, 1.5f, 0});
    eng::Vec3 rest = gc().describle_notice->transform().position();

    press_card(wood);
    EXPECT_TRUE(gc().describle_down);
    EXPECT_TRUE(panel_down());
    EXPECT_EQ(gc().name_text->text(), gc().Get(kWood));
    EXPECT_EQ(gc().describle_text->text(), gc().Get(std::string(kWood) + "_desc"));
    ASSERT_TRUE(price_shown());
    EXPECT_EQ(gc().price_text->text(), "1");
    seconds(0.5);
    eng::Vec3 open_at = gc().describle_notice->transform().position();
    EXPECT_GT(open_at.y, rest.y);

    // Open already: only the texts change, the panel stays where it is (its lower edge: it is as tall as
    // its text needs).
    auto lower_edge = [&] {
        return gc().describle_notice->transform().position().y -
               gc().describle_notice->get<eng::ScreenRect>()->size.y / 2;
    };
    const float open_edge = lower_edge();
    press_card(villager);
    EXPECT_EQ(gc().name_text->text(), gc().Get(kVillager));
    EXPECT_FALSE(price_shown());
    EXPECT_FLOAT_EQ(lower_edge(), open_edge);

    fog::Buy_Btn& shop = a_shop();
    shop.cost_value = 0;
    gc().Describle_array_Update(shop);
    EXPECT_EQ(gc().name_text->text(), gc().Get("pack_" + shop.flag + "_name"));
    EXPECT_FALSE(price_shown());
    shop.cost_value = 7;
    gc().Describle_array_Update(shop);
    ASSERT_TRUE(price_shown());
    EXPECT_EQ(gc().price_text->text(), "7");

    // A press on the empty board closes it, and it slides back.
    press({0, -2.5f, 0});
    release({0, -2.5f, 0});
    EXPECT_FALSE(gc().describle_down);
    EXPECT_FALSE(panel_down());
    seconds(0.5);
    EXPECT_EQ(gc().describle_notice->transform().position().y, rest.y);
}

// The panel is a tooltip: a drop or a few seconds close it, it keeps off its card, and the book covers it.
TEST_F(ControlsTest, DescribePanelIsATooltipClearOfItsCardAndUnderTheBook) {
    fog::Card& left = spawn(kWood, {-4.5f, 0.5f, 0});
    fog::Card& right = spawn(kVillager, {4.5f, 0.5f, 0});
    auto panel_x = [&] {
        seconds(0.1);
        return gc().describle_notice->transform().position().x;
    };
    press_card(left);
    const float for_left = panel_x();
    press_card(right);
    const float for_right = panel_x();
    EXPECT_GT(for_left, 640) << "a card on the left is described on the right";
    EXPECT_LT(for_right, 640);

    seconds(3.5);
    EXPECT_TRUE(gc().describle_down) << "a tap leaves it up for a while";
    seconds(1);
    EXPECT_FALSE(gc().describle_down) << "and then it goes by itself";

    drag(left.transform().position(), left.transform().position() + eng::Vec3{1.5f, -1, 0});
    EXPECT_FALSE(gc().describle_down) << "a drop closes it at once";

    // Under the book: the describe panel's root draws before (under) the task window's.
    const auto& roots = scene().root_objects();
    auto index_of = [&](const eng::GameObject* o) {
        while (o->transform().parent()) o = &o->transform().parent()->game_object();
        return std::find(roots.begin(), roots.end(), o) - roots.begin();
    };
    ASSERT_TRUE(gc().task_page);
    EXPECT_LT(index_of(gc().describle_notice.get()), index_of(gc().task_page.get()));
    EXPECT_LT(index_of(gc().describle_notice.get()), index_of(gc().notice_day_end.get()));
}

}  // namespace

namespace {

// Shrinks while held, whatever the finger does; back to full size and one button sound on release.
TEST_F(ControlsTest, ControlsShrinkWhilePressedAndClickWithTheButtonSound) {
    eng::GameObject& quick = *shown("Game_Quick");
    eng::Vec2 at = eng::screen_position(quick, viewport());
    int plays = audio.plays;
    scene().input().push_touch({0, eng::TouchPhase::Began, at, {}});
    seconds(0.2);
    EXPECT_NEAR(quick.transform().local_scale().x, 0.9f, 1e-4);
    EXPECT_EQ(gc().time_scale, 1);
    scene().input().push_touch({0, eng::TouchPhase::Ended, at, {}});
    seconds(0.2);
    EXPECT_NEAR(quick.transform().local_scale().x, 1.0f, 1e-4);
    EXPECT_EQ(gc().time_scale, 2);
    EXPECT_EQ(audio.plays, plays + 1);
    EXPECT_EQ(audio.last, gc().sounds[0]);
}

// A question on screen holds the game until it is answered: the book, the cards and a pause over it all
// wait, and the answer lets them go.
TEST_F(ControlsTest, ADeathPromptHoldsTheBookTheBoardAndTheDay) {
    scene().find("Task_Btn")->set_active(true);
    fog::Card& wood = spawn(kWood, {2.5f, 1.5f, 0});
    spawn(kVillager, {-3.5f, -1.5f, 0});
    fog::Card& fallen = spawn(kVillager, {-2.5f, 1.5f, 0});
    fallen.Destroy_Card(fallen.transform(), true, true);
    frames(2);
    ASSERT_TRUE(fog::day_steps::notice_open(gc().notice_one_die.get()));
    ASSERT_FALSE(gc().is_day_start);

    tap_control("Click_Task_Show");
    EXPECT_FALSE(page_shown()) << "the book opened over the prompt";
    gc().Click_Task_Show();  // a press begun on the book just before the prompt ends there
    EXPECT_FALSE(page_shown());

    const eng::Vec3 from = wood.transform().position();
    press(from);
    EXPECT_FALSE(gc().isClick) << "a card was picked up under the prompt";
    move(from + eng::Vec3{-1.5f, -1, 0});
    release(from + eng::Vec3{-1.5f, -1, 0});
    frames(2);
    EXPECT_LT(eng::distance(wood.transform().position(), from), 0.01f);

    tap_control("Game_Stop");
    ASSERT_TRUE(mask_shown());
    tap_control("Game_Continue");
    EXPECT_FALSE(mask_shown());
    EXPECT_FALSE(gc().is_day_start) << "the day ran on under the prompt";

    tap_control("No_Reborn");
    EXPECT_TRUE(gc().is_day_start);
    tap_control("Click_Task_Show");
    EXPECT_TRUE(page_shown());
}

// A death during a look at the book: the prompt comes up over it, and its answer leaves the day to the
// book's closing.
class PromptOverTheBookTest : public ControlsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PromptOverTheBookTest, TheDayWaitsForTheBookToClose) {
    const bool revived = GetParam();
    scene().find("Task_Btn")->set_active(true);
    spawn(kVillager, {-3.5f, -1.5f, 0});
    fog::Card& fallen = spawn(kVillager, {-2.5f, 1.5f, 0});
    tap_control("Click_Task_Show");
    ASSERT_TRUE(page_shown());
    fallen.Destroy_Card(fallen.transform(), true, true);
    frames(2);
    ASSERT_TRUE(fog::day_steps::notice_open(gc().notice_one_die.get()));

    if (revived)
        gc().Ad_To_Reborn_Reward();
    else
        tap_control("No_Reborn");
    EXPECT_FALSE(fog::day_steps::notice_open(gc().notice_one_die.get()));
    EXPECT_EQ(gc().human_card_list.size(), revived ? 2u : 1u);
    const float at = day();
    seconds(1);
    EXPECT_FALSE(gc().is_day_start) << "the day ran on behind the book";
    EXPECT_EQ(day(), at);

    EXPECT_TRUE(page_shown());

    tap_control("Click_Task_Hide");
    seconds(0.7);
    EXPECT_FALSE(page_shown());
    EXPECT_TRUE(gc().is_day_start);
    seconds(0.5);
    EXPECT_GT(day(), at);
}

INSTANTIATE_TEST_SUITE_P(Answers, PromptOverTheBookTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Revived" : "Refused"); });

// While "Night falls" asks for the meal the board keeps still; the notice's own control still answers.
TEST_F(ControlsTest, NightFallsHoldsTheCardsUntilTheMeal) {
    fog::Card& wood = spawn(kWood, {2.5f, 1.5f, 0});
    spawn(kVillager, {-2.5f, 1.5f, 0});
    gc().max_load_value = 2;
    ASSERT_TRUE(run_until(60 * 10, [&] { return fog::day_steps::notice_open(gc().notice_day_end.get()); }));
    frames(1);  // drawn
    const eng::Vec3 from = wood.transform().position();
    drag(from, from + eng::Vec3{-1.5f, -1, 0});
    frames(2);
    EXPECT_LT(eng::distance(wood.transform().position(), from), 0.01f) << "a card was dragged at nightfall";

    tap_control("Human_Eat");
    EXPECT_FALSE(fog::day_steps::notice_open(gc().notice_day_end.get()));
}

// A mouse resting over a control lights it; a press darkens it; moving away puts it back.
TEST_F(ControlsTest, ControlsLightUnderTheMouseAndDarkenWhilePressed) {
    eng::GameObject& quick = *shown("Game_Quick");
    auto& look = *quick.get<fog::Btn_Scale>();
    const eng::Color rest = quick.get<eng::SpriteRenderer>()->color;
    const eng::Vec2 at = eng::screen_position(quick, viewport());
    scene().input().set_hover(at);
    frames(1);
    EXPECT_EQ(look.look(), fog::Btn_Scale::Look::Hover);
    EXPECT_GT(quick.get<eng::SpriteRenderer>()->color.b, rest.b);
    scene().input().push_touch({0, eng::TouchPhase::Began, at, {}});
    frames(2);
    EXPECT_EQ(look.look(), fog::Btn_Scale::Look::Pressed);
    EXPECT_LT(quick.get<eng::SpriteRenderer>()->color.r, rest.r);
    scene().input().push_touch({0, eng::TouchPhase::Ended, at, {}});
    scene().input().set_hover(std::nullopt);
    frames(2);
    EXPECT_EQ(look.look(), fog::Btn_Scale::Look::Rest);
    EXPECT_EQ(quick.get<eng::SpriteRenderer>()->color, rest);
}

}  // namespace
