/*
 * Runs the title screen inside a simulated game and checks what it does with save files,
 * preferences and login replies. Each scene test prepares the files, preferences or publisher
 * first, then starts a scene, taps controls by name and steps time, since the outcome depends on
 * both the stored state and the moment of the press. The cover that fades in and out over scene
 * changes is timed by bracketing: one check just before the expected end and one just after. The
 * login reply parser is also tested alone, without a scene.
 */
#include <gtest/gtest.h>

#include "game/flow/export_scene_info.h"
#include "game/flow/main_window.h"
#include "game/screens_fixture.h"

namespace {

using fog::MainWindow;
using namespace screenstest;

constexpr const char* kWood = "71010000000001";

class TitleTest : public ScreensFixture {
  protected:
    // Searches the whole scene on each call, so no pointer is kept across a scene change; if
    // several objects carry the component, the last one visited wins. EXPECT is used because
    // gtest's ASSERT macros need a function returning void.
    MainWindow& window() {
        MainWindow* mw = nullptr;
        walk([&](eng::GameObject& o) {
            if (auto* m = o.get<MainWindow>()) mw = m;
        });
        EXPECT_NE(mw, nullptr);
        return *mw;
    }
    bool cover_shown() { return window().load && window().load->game_object().active_self(); }
    // Frames until the game scene is in; -1 when it never came.
    int frames_to_game(int max) {
        // The name is checked before each step, so the result is the number of frames actually
        // run: 0 if the game is already in. The check after the loop catches an arrival on the
        // very last frame.
        for (int i = 0; i < max; ++i) {
            if (scene().name() == "Game") return i;
            frames(1);
        }
        return scene().name() == "Game" ? max : -1;
    }
};

constexpr const char* kGoodSave =
    "<gameObjects><scenes><current_time>1</current_time><day_num>2</day_num><gameObjects name=\"Card\">"
    "<id_list><id10050111505102>10050111505102,999,5,1</id10050111505102></id_list></gameObjects></scenes>"
    "</gameObjects>";
// Ends in the middle of a tag, like a write that was interrupted.
constexpr const char* kCutSave = "<gameObjects><scenes><current_ti";

struct ControlsCase {
    const char* name;
    const char* main;  // my.xml, or none
    const char* bak;   // my.xml.bak, or none
    bool saved;        // Continue is offered
    // gtest finds this by argument lookup and prints the case name in failures instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }
};

class TitleControls : public TitleTest, public ::testing::WithParamInterface<ControlsCase> {};

TEST_P(TitleControls, FollowTheSaveFileBehindAFadingCover) {
    // Both files must exist before the scene starts, because the controls are checked straight
    // after loading.
    if (GetParam().main) write_file("my.xml", GetParam().main);
    if (GetParam().bak) write_file("my.xml.bak", GetParam().bak);
    start_game(1, "Main");
    MainWindow& mw = window();
    // The two start controls exclude each other: one is for a player without a save, the other
    // sits beside Continue.
    EXPECT_EQ(mw.start_game->active_self(), !GetParam().saved);
    EXPECT_EQ(mw.start_new_game->active_self(), GetParam().saved);
    EXPECT_EQ(mw.continue_game->active_self(), GetParam().saved);
    // Whichever is shown answers to the operation's name.
    ASSERT_NE(shown("Start_New_Game"), nullptr);
    EXPECT_EQ(shown("Continue_Game") != nullptr, GetParam().saved);

    EXPECT_TRUE(cover_shown());
    // The fade lasts about a second: at 0.9 s the cover is still active but nearly transparent,
    // and at 1.1 s it is gone.
    seconds(0.9);
    EXPECT_TRUE(cover_shown());
    EXPECT_LT(mw.load->color.a, 0.2f);
    seconds(0.2);
    EXPECT_FALSE(cover_shown());
}

// The backup counts when the main file is missing or damaged. In the last row it is well-formed
// XML but lacks the expected content, so no Continue is offered.
INSTANTIATE_TEST_SUITE_P(Save, TitleControls,
                         ::testing::Values(ControlsCase{"NoSaveFile", nullptr, nullptr, false},
                                           ControlsCase{"SaveFile", kGoodSave, nullptr, true},
                                           ControlsCase{"DamagedSaveGoodBackup", kCutSave, kGoodSave, true},
                                           ControlsCase{"OnlyTheBackup", nullptr, kGoodSave, true},
                                           ControlsCase{"BothDamaged", kCutSave, "<root/>", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressed during the opening fade: the cover still covers the way to the game, and a second press does
// nothing more.
TEST_F(TitleTest, NewGameDeletesTheSaveItsCopyAndTaskStatesButKeepsIdeas) {
    write_file("my.xml", kGoodSave);
    write_file("my.xml.bak", kGoodSave);
    // 1 and 99 are the ends of the range that a new game clears; 100 lies just outside and must
    // survive.
    for (const char* key : {"task_1", "task_42", "task_99", "task_100"}) prefs->set_int(key, 2);
    prefs->set_int("90000000000001", 1);
    start_game(1, "Main");
    seconds(0.5);

    // Over a save it asks first; keeping the camp changes nothing.
    tap_control("Start_New_Game");
    ASSERT_TRUE(scene().find("Confirm_New_Game")->active_self());
    EXPECT_TRUE(has_file("my.xml"));
    tap_control("Confirm_New_Game_No");
    EXPECT_FALSE(scene().find("Confirm_New_Game")->active_self());
    EXPECT_TRUE(has_file("my.xml"));
    EXPECT_EQ(reports("Start_New_Game"), 0);

    tap_control("Start_New_Game");
    tap_control("Confirm_New_Game_Yes");
    EXPECT_FALSE(has_file("my.xml"));
    EXPECT_FALSE(has_file("my.xml.bak"));
    for (const char* key : {"task_1", "task_42", "task_99"}) EXPECT_FALSE(prefs->has(key)) << key;
    EXPECT_TRUE(prefs->has("task_100"));
    EXPECT_EQ(prefs->get_int("90000000000001", 0), 1);
    EXPECT_EQ(reports("Start_New_Game"), 1);

    seconds(0.6);  // past the end of the opening fade
    EXPECT_TRUE(cover_shown());
    tap_control("Start_New_Game");
    EXPECT_EQ(reports("Start_New_Game"), 1);
    EXPECT_EQ(scene().name(), "Main");
    int more = frames_to_game(60);
    ASSERT_GE(more, 0);
    // Adds up the time since Yes was tapped: 0.6 s, two frames of allowance, and the frames
    // counted above. The total shows that the game waited for a full cover instead of switching
    // when the opening fade ended.
    EXPECT_GE(0.6 + 2 * fogtest::kFrame + more * fogtest::kFrame, 0.95);
    EXPECT_TRUE(gc().all_card_list.empty());  // a new game: the starter pack, no board
}

// A real saved board: quit to the title screen, continue, and the board is back.
TEST_F(TitleTest, ContinueDeletesNothingAndTheBoardComesBack) {
    start_game(1, "Game");
    // This key is in the range a new game would clear, so its survival shows that Continue takes a
    // different path.
    prefs->set_int("task_3", 3);
    spawn(kWood, {1, 1, 0});
    fog::ExportSceneInfoToXML::instance->ExportXML();
    ASSERT_TRUE(has_file("my.xml"));
    tap_control("Game_Stop");
    tap_control("Game_Quit");
    frames(1);
    ASSERT_EQ(scene().name(), "Main");
    // Lets the opening fade finish, so the 0.9 s below measures only the fade started by Continue.
    seconds(1.1);

    tap_control("Continue_Game");
    EXPECT_EQ(reports("Continue_Game"), 1);
    EXPECT_EQ(reports("Start_New_Game"), 0);
    seconds(0.9);
    EXPECT_EQ(scene().name(), "Main");
    EXPECT_TRUE(has_file("my.xml"));
    EXPECT_EQ(prefs->get_int("task_3", 0), 3);
    ASSERT_GE(frames_to_game(12), 0);
    // Must be an ASSERT, since the next line indexes the first card.
    ASSERT_EQ(gc().all_card_list.size(), 1u);
    EXPECT_EQ(gc().all_card_list[0]->objectID, kWood);
}

struct ReplyCase {
    const char* name;
    std::string reply;
    bool ok;
    // Compared only when ok is true; rejected rows leave them empty.
    std::string uid, down;
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class LoginReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LoginReply, GivesTheUserIdAndStopFlagOrNothing) {
    // The marker text shows that a rejected reply leaves both outputs untouched, with neither
    // cleared nor half filled.
    std::string uid = "unchanged", down = "unchanged";
    EXPECT_EQ(MainWindow::parse_login_reply(GetParam().reply, uid, down), GetParam().ok);
    EXPECT_EQ(uid, GetParam().ok ? GetParam().uid : "unchanged");
    EXPECT_EQ(down, GetParam().ok ? GetParam().down : "unchanged");
}

// The id is exactly nine digits and the flag is the first four characters of its value, so false
// comes back as "fals". Key order doesn't matter. In the last two rows the nine characters after
// the colon are "12345678 with its opening quote, and 1&event=x; both are long enough but not all
// digits, so they are refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, LoginReply,
    ::testing::Values(ReplyCase{"Running", R"({"uid":123456789,"down":false})", true, "123456789", "fals"},
                      ReplyCase{"Stopped", R"({"down":true,"uid":987654321})", true, "987654321", "true"},
                      ReplyCase{"MoreKeys", R"({"code":0,"uid":100000001,"down":true,"msg":"ok"})", true,
                                "100000001", "true"},
                      ReplyCase{"Empty", "", false, "", ""},
                      ReplyCase{"NoUid", R"({"id":123456789,"down":false})", false, "", ""},
                      ReplyCase{"NoDown", R"({"uid":123456789,"up":false})", false, "", ""},
                      ReplyCase{"ShortAfterUid", R"({"down":true,"uid":12345)", false, "", ""},
                      ReplyCase{"ShortAfterDown", R"({"uid":123456789,"down":tr)", false, "", ""},
                      ReplyCase{"KeysOnly", "uiddown", false, "", ""},
                      ReplyCase{"QuotedUid", R"({"uid":"12345678","down":false})", false, "", ""},
                      ReplyCase{"UidWithQuery", R"({"uid":1&event=x,"down":false})", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The title screen's login: the reply's user id goes to the publisher, and the stop flag quits.
struct LoginCase {
    const char* name;
    std::string reply;
    bool quits;
    std::string uid;
    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

class TitleLogin : public ScreensFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(TitleLogin, StoresTheUserIdAndQuitsOnTheStopFlag) {
    // A valid-looking id is already in place, so the malformed row can show that a bad reply
    // doesn't overwrite it.
    publisher.uid = "111111111";
    start_game(1, "Main");
    ASSERT_TRUE(publisher.answer_login(GetParam().reply));
    frames(1);
    EXPECT_EQ(publisher.uid, GetParam().uid);
    EXPECT_EQ(engine->quit_requested(), GetParam().quits);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TitleLogin,
    ::testing::Values(LoginCase{"Running", R"({"uid":123456789,"down":false})", false, "123456789"},
                      LoginCase{"Stopped", R"({"uid":123456789,"down":true})", true, "123456789"},
                      LoginCase{"Malformed", R"({"uid":1234,"down")", false, "111111111"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
