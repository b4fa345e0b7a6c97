/*
 * Checks how SDL events become one input batch per frame. Each test feeds made-up events through a
 * small pump that runs begin, handle and end in that order, then reads the touches, keys, wheel
 * and quit flag. Held touches carry over from one run to the next, so the runs within a test form
 * a sequence and their order matters.
 */
#include "engine/render/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace {

using eng::TouchPhase;

// A which of 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks the mouse events SDL makes up from
// touches.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// One call to run is one frame. It returns a reference to the translator's own batch, which the
// next run overwrites, so a test that reuses the pump must read the result first or copy it.
struct Pump {
    eng::SdlInputTranslator t;
    eng::Vec2 size{800, 600};
    const eng::InputBatch& run(std::initializer_list<SDL_Event> events) {
        t.begin();
        for (const auto& e : events) t.handle(e, size);
        t.end();
        return t.batch();
    }
};

// Compares exactly, which works because the fractions used for fingers, such as 0.25 of 800, have
// exact float results.
void expect_touch(const eng::Touch& t, int id, TouchPhase phase, eng::Vec2 pos, eng::Vec2 delta) {
    EXPECT_EQ(t.id, id);
    EXPECT_EQ(t.phase, phase);
    EXPECT_EQ(t.position, pos);
    EXPECT_EQ(t.delta, delta);
}

TEST(SdlInput, MouseIsTouchZeroThroughItsPhases) {
    Pump p;
    // The two moves after the press merge into one whose delta runs from the press to the last
    // position: (18 - 10, 30 - 20) = (8, 10).
    auto b = p.run({mouse_motion(5, 5), mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20), mouse_motion(15, 22),
                    mouse_motion(18, 30)});
    ASSERT_EQ(b.touches.size(), 2u) << "motion before the press is not a touch; moves merge";
    expect_touch(b.touches[0], 0, TouchPhase::Began, {10, 20}, {0, 0});
    expect_touch(b.touches[1], 0, TouchPhase::Moved, {18, 30}, {8, 10});

    b = p.run({});
    ASSERT_EQ(b.touches.size(), 1u);
    expect_touch(b.touches[0], 0, TouchPhase::Stationary, {18, 30}, {0, 0});

    // The release lies 2 pixels right of the last known position, so that step comes out as a move
    // of its own and the end has a zero delta.
    b = p.run({mouse_button(SDL_MOUSEBUTTONUP, 20, 30)});
    ASSERT_EQ(b.touches.size(), 2u) << "the last step before release is not lost";
    expect_touch(b.touches[0], 0, TouchPhase::Moved, {20, 30}, {2, 0});
    expect_touch(b.touches[1], 0, TouchPhase::Ended, {20, 30}, {0, 0});

    EXPECT_TRUE(p.run({mouse_motion(40, 40)}).touches.empty());
    b = p.run({mouse_button(SDL_MOUSEBUTTONDOWN, 1, 1), mouse_button(SDL_MOUSEBUTTONUP, 1, 1)});
    ASSERT_EQ(b.touches.size(), 2u) << "a click within one frame is still a press and a release";
    EXPECT_EQ(b.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(b.touches[1].phase, TouchPhase::Ended);
}

TEST(SdlInput, LeavingOrLosingFocusCancels) {
    Pump p;
    p.run({mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10)});
    // The cancel follows the motion in the same frame and takes its position, (0, 12).
    auto b = p.run({mouse_motion(0, 12), window_event(SDL_WINDOWEVENT_LEAVE)});
    ASSERT_EQ(b.touches.size(), 2u);
    expect_touch(b.touches[1], 0, TouchPhase::Cancelled, {0, 12}, {0, 0});
    EXPECT_TRUE(p.run({mouse_button(SDL_MOUSEBUTTONUP, 0, 12)}).touches.empty())
        << "no release after a cancel";

    // Holds a mouse press and a finger together. Losing focus must cancel both, and the empty run
    // afterwards shows that neither lingers as stationary.
    p.run({mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)});
    b = p.run({window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_EQ(b.touches.size(), 2u);
    EXPECT_EQ(b.touches[0].phase, TouchPhase::Cancelled);
    EXPECT_EQ(b.touches[1].phase, TouchPhase::Cancelled);
    EXPECT_EQ(b.touches[1].id, 1);
    EXPECT_TRUE(p.run({}).touches.empty());
}

TEST(SdlInput, FingersAreFurtherTouchesInWindowPixels) {
    Pump p;
    // SDL's finger ids 100 and 200 become 1 and 2, as 0 belongs to the mouse. The first position
    // is 0.25 * 800 = 200 by 0.5 * 600 = 300.
    auto b = p.run({finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 200, 0.5f, 0.5f),
                    mouse_button(SDL_MOUSEBUTTONDOWN, 3, 3, SDL_TOUCH_MOUSEID)});
    ASSERT_EQ(b.touches.size(), 2u) << "mouse copies of touches are ignored";
    expect_touch(b.touches[0], 1, TouchPhase::Began, {200, 300}, {0, 0});
    expect_touch(b.touches[1], 2, TouchPhase::Began, {400, 300}, {0, 0});

    // Touches come out by their own id, not in event order: finger 200 moves first but is listed
    // second. Finger 100 lifts where it was, so no move precedes its end.
    b = p.run({finger(SDL_FINGERMOTION, 200, 0.5f, 0.75f), finger(SDL_FINGERUP, 100, 0.25f, 0.5f)});
    ASSERT_EQ(b.touches.size(), 2u);
    expect_touch(b.touches[0], 1, TouchPhase::Ended, {200, 300}, {0, 0});
    expect_touch(b.touches[1], 2, TouchPhase::Moved, {400, 450}, {0, 150});

    // Finger 300 takes the id that finger 100 freed, while finger 200 is still held and reports as
    // stationary.
    b = p.run({finger(SDL_FINGERDOWN, 300, 0.0f, 0.0f)});
    ASSERT_EQ(b.touches.size(), 2u);
    EXPECT_EQ(b.touches[0].id, 1) << "a free id is reused";
    EXPECT_EQ(b.touches[1].phase, TouchPhase::Stationary);
}

TEST(SdlInput, KeysWheelAndQuit) {
    struct Case {
        SDL_Keycode sym;
        eng::Key key;
    };
    const Case cases[] = {{SDLK_SPACE, eng::Key::Space},
                          {SDLK_s, eng::Key::Speed},
                          {SDLK_ESCAPE, eng::Key::Escape},
                          {SDLK_a, eng::Key::Other}};
    Pump p;
    // The pump is shared by all cases, so a single key each time also shows that a new batch
    // starts without the previous keys.
    for (const auto& c : cases) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = c.sym;
        SDL_Event repeat = down;
        repeat.key.repeat = 1;
        const auto& b = p.run({down, repeat});
        ASSERT_EQ(b.keys.size(), 1u) << "key repeats are not presses";
        EXPECT_EQ(b.keys[0], c.key);
    }
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // A flipped wheel counts with its sign reversed, so the batch sums to 1.5 - 0.5 = 1.0.
    flipped.wheel.preciseY = 0.5f;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const auto& b = p.run({wheel, flipped, quit});
    EXPECT_FLOAT_EQ(b.wheel, 1.0f);
    EXPECT_TRUE(b.quit);
    // Quit belongs to the batch it arrived in and does not stay set.
    EXPECT_FALSE(p.run({}).quit);
}

}  // namespace
