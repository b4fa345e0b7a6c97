/*
 * Steps small scenes through whole frames and checks the order and timing of updates, routines,
 * tweens, resting and destruction. A test builds objects, awakens them, runs frames, and then
 * compares the shared log or the counters that its recorders filled on the way. Ticker adds
 * coroutines for the timing checks, and Rester opens up rest so that a test can take a behaviour
 * out of the update walk. Many waits are 0.05 s because three frames of 1/60 s make exactly that,
 * so frame counts can stand in for seconds.
 */
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "scene_fixture.h"

namespace eng::test {
namespace {

// Owns routines for the tests; routines are member functions, as game code writes them.
class Ticker : public Recorder {
  public:
    using Recorder::Recorder;
    // Begins each wait only once the last one has resumed, so a round is measured from the frame
    // that resumed it. The loop has no exit: it ends when the scene drops the routine.
    Routine tick(double every) {
        for (;;) {
            co_await wait(every);
            ++ticks;
            note("tick");
        }
    }
    // Counts without writing to the log. The awaitable needs its eng:: prefix, since a bare tick
    // would name the member routine above.
    Routine steps(double every) {
        for (;;) {
            co_await eng::tick(every);
            ++ticks;
        }
    }
    Routine once(double after) {
        co_await wait(after);
        note("routine");
    }
    // Deactivates its own object while it runs, which must not free the running frame.
    Routine hide_self() {
        // Both waits here are shorter than a 1/60 s frame, so one frame is enough for either to
        // fall due.
        co_await wait(0.01);
        game_object().set_active(false);
        note("hid");
        // The note above still runs although the object is already inactive; the routine ends at
        // this wait, so the line below must not reach the log.
        co_await wait(0.01);
        note("after-hide");
    }
    // Raised by both tick and steps, so a test that checks it runs only one of them on a given
    // Ticker.
    int ticks = 0;
};

// Gives one object something to do in each phase and lets a single frame run them, so the log
// shows the order of the phases.
TEST_F(SceneTest, OneFrameRunsItsPhasesInContractOrder) {
    Camera& cam = scene.create("camera").add<Camera>();
    cam.game_object().transform().set_position({0, 0, -50});

    GameObject& a = scene.create("a");
    a.add<Area>();
    a.add<Body>();
    // The last argument makes wants_pointer return true, which asks for the press that the touch
    // below should bring.
    auto& rec = a.add<Ticker>(&log, "a", true);
    scene.awake_tree(a);
    // The routine and the tween both need 0.01 s, less than the 0.02 s frame, so both finish
    // within it.
    scene.start_routine(rec, rec.once(0.01));
    scene.tweens().scale(a, 2.0f, 0.01f).on_complete([&] { log.push_back("a:tween"); });
    // Destroys a in the middle of the frame. Its routine and tween must still finish afterwards,
    // because the object is freed only at the frame's end.
    rec.on_update = [&] { scene.destroy(a); };
    GameObject& b = scene.create("b");
    b.add<Area>();
    // Near enough to a for the two areas to overlap. As b has no recorder, only a's side of the
    // overlap is logged.
    b.transform().set_position({0.2f, 0, 0});
    scene.input().push_touch({0, TouchPhase::Began, {640, 360}, {}});
    // Drops the awake and enable entries, so the log holds just what the frame does.
    log.clear();

    scene.frame(0.02f);  // one fixed step in this frame

    // The press and the overlap reach a before its start: a behaviour that is awake but not
    // started must cope with both.
    EXPECT_EQ(log, (std::vector<std::string>{"a:press", "a:stay:b", "a:start", "a:update", "a:routine",
                                             "a:tween", "a:freed"}));
}

TEST_F(SceneTest, ObjectMadeDuringFrameExistsAtOnceAndStartsNextFrame) {
    Recorder& spawner = recorded("spawner");
    Recorder* child = nullptr;
    spawner.on_update = [&] {
        // The hook runs in every update; without this guard the second frame would spawn again.
        if (child) return;
        GameObject& o = scene.create("spawned");
        child = &o.add<Recorder>(&log, "spawned");
        scene.awake_tree(o);
        EXPECT_EQ(scene.find("spawned"), &o);
    };
    frames(1);
    ASSERT_NE(child, nullptr);
    // The rest of the frame that made the object gives it neither start nor update; both come
    // together in the next one.
    EXPECT_EQ(entries("spawned:"), (std::vector<std::string>{"spawned:awake", "spawned:enable"}));
    EXPECT_FALSE(child->started());

    frames(1);
    EXPECT_EQ(entries("spawned:"), (std::vector<std::string>{"spawned:awake", "spawned:enable",
                                                             "spawned:start", "spawned:update"}));
}

// Activity counts through the whole chain of parents, and start is held back until the first frame
// in which that chain is active.
TEST_F(SceneTest, UpdatesOnlyWhileActiveInHierarchyAndStartsWhenFirstActive) {
    GameObject& parent = scene.create("parent");
    parent.set_active(false);
    Recorder& child = recorded("child", &parent.transform());
    frames(2);
    EXPECT_FALSE(child.started());
    EXPECT_EQ(child.updates, 0);

    parent.set_active(true);
    frames(2);
    EXPECT_TRUE(child.started());
    // Start and the first update share a frame, so two active frames give two updates, not one.
    EXPECT_EQ(child.updates, 2);

    // Moving under an inactive parent deactivates too.
    GameObject& hidden = scene.create("hidden");
    hidden.set_active(false);
    child.game_object().transform().set_parent(&hidden.transform());
    frames(1);
    EXPECT_EQ(child.updates, 2);
    // The move alone brings on_disable, though nobody touched the child's own flag.
    EXPECT_EQ(entries("child:").back(), "child:disable");

    // One that never started waits however it becomes active: its own flag, a parent, or a new parent.
    Recorder& late = recorded("late", &hidden.transform());
    late.game_object().set_active(false);
    frames(2);
    // The object's own flag is on again, but its parent is still inactive, so it must go on
    // waiting.
    late.game_object().set_active(true);
    frames(1);
    EXPECT_FALSE(late.started());
    late.game_object().transform().set_parent(&parent.transform());
    // late has left this parent, so switching it on and off must neither stop late nor give it a
    // second start.
    hidden.set_active(true);
    hidden.set_active(false);
    frames(2);
    EXPECT_TRUE(late.started());
    EXPECT_EQ(entries("late:start").size(), 1u);
    EXPECT_EQ(late.updates, 2);
}

// Routines end with a deactivation even when it comes from a parent, and activating again does not
// bring them back.
TEST_F(SceneTest, DeactivationEndsRoutinesForGood) {
    GameObject& parent = scene.create("parent");
    GameObject& o = scene.create("o", &parent.transform());
    auto& t = o.add<Ticker>(&log, "t");
    scene.awake_tree(o);
    RoutineId id = scene.start_routine(t, t.tick(0.05));
    RoutineId later = scene.after(t, 0.1, [&] { log.push_back("after"); });
    // Three frames make 0.05 s: the first tick has come, while the 0.1 s callback is still
    // waiting.
    frames(3);
    EXPECT_EQ(t.ticks, 1);

    parent.set_active(false);
    // Checked with no frame in between: the routines must be gone as soon as set_active returns.
    EXPECT_FALSE(scene.routine_running(id));
    EXPECT_FALSE(scene.routine_running(later));
    parent.set_active(true);
    // Half a second, in which a surviving routine would have ticked ten more times.
    frames(30);
    EXPECT_EQ(t.ticks, 1);
    EXPECT_TRUE(entries("after").empty());
    // An inactive behaviour cannot start one either.
    parent.set_active(false);
    // An id of 0 means that no routine was started.
    EXPECT_EQ(scene.start_routine(t, t.tick(0.05)), 0u);
}

TEST_F(SceneTest, RoutineThatDeactivatesItsOwnerStopsAtItsNextWait) {
    GameObject& o = scene.create("o");
    auto& t = o.add<Ticker>(&log, "t");
    scene.awake_tree(o);
    RoutineId id = scene.start_routine(t, t.hide_self());
    // Five frames last 0.083 s, far beyond both waits, so the missing entry is not merely late.
    frames(5);
    EXPECT_FALSE(scene.routine_running(id));
    EXPECT_EQ(entries("t:hid").size(), 1u);
    EXPECT_TRUE(entries("t:after-hide").empty());
}

TEST_F(SceneTest, RoutineWaitsInFrameTimeWithMicrosecondTolerance) {
    auto& t = scene.create("o").add<Ticker>(&log, "t");
    scene.awake_tree(t.game_object());
    scene.start_routine(t, t.tick(0.05));
    frames(2);
    // Two frames add up to 0.033 s, short of the 0.05 s wait.
    EXPECT_EQ(t.ticks, 0);
    frames(1);  // the third 1/60 s frame reaches 0.05 s
    EXPECT_EQ(t.ticks, 1);
    frames(57);  // one second: twenty 0.05 s steps, not fifteen
    EXPECT_EQ(t.ticks, 20);

    // Five float frames of 0.01 s sum to a hair under 0.05 s; the tolerance still counts them as there.
    Scene fine("Fine", Services{}, 1);
    // With a null log the recorder's notes are dropped; only the counter matters here.
    auto& u = fine.create("o").add<Ticker>(nullptr, "u");
    fine.start_routine(u, u.tick(0.05));
    for (int i = 0; i < 4; ++i) fine.frame(0.01f);
    EXPECT_EQ(u.ticks, 0);
    fine.frame(0.01f);
    EXPECT_EQ(u.ticks, 1);
}

// A plain wait loses each frame's overshoot (at 144 Hz a 0.05 s wait takes eight frames, 0.0556 s); a tick
// keeps the schedule, so after T seconds of any frame sequence it has run floor(T / step) times.
TEST(RoutineTick, KeepsItsScheduleAtAnyFrameRate) {
    // A frame sequence under test: dts is repeated from its start until a minute has passed, so a
    // single entry means a constant rate.
    struct Case {
        const char* name;
        std::vector<float> dts;
    };
    const Case cases[] = {{"30 Hz", {1 / 30.0f}},
                          {"60 Hz", {1 / 60.0f}},
                          {"144 Hz", {1 / 144.0f}},
                          {"jitter", {0.012f, 0.021f, 0.016f, 0.0305f, 0.009f, 0.017f, 0.1f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s("Tick", Services{}, 1);
        auto& t = s.create("o").add<Ticker>(nullptr, "t");
        auto& w = s.create("w").add<Ticker>(nullptr, "w");
        s.start_routine(t, t.steps(0.05));
        s.start_routine(w, w.tick(0.05));
        for (size_t i = 0; s.time() < 60.0; ++i) s.frame(c.dts[i % c.dts.size()]);
        // The small addend keeps a sum just under a multiple of the step from losing a whole step:
        // 59.99999999 / 0.05 is 1199.9999998, which should count as 1200.
        const int due = static_cast<int>(std::floor(s.time() / 0.05 + 1e-6));
        EXPECT_EQ(t.ticks, due);
        // At 60 Hz three frames fill the step exactly, so the plain wait loses nothing. At 30 Hz
        // it takes two frames, 0.0667 s, and comes to about 900 ticks where 1200 are due.
        if (std::string(c.name) != "60 Hz") {
            EXPECT_LT(w.ticks, due * 0.95);  // what the game had
        }
    }
}

TEST_F(SceneTest, StopRoutineAndAfter) {
    auto& t = scene.create("o").add<Ticker>(&log, "t");
    scene.awake_tree(t.game_object());
    RoutineId id = scene.start_routine(t, t.tick(0.05));
    int calls = 0;
    // Has the same owner as the routine stopped below but an id of its own, so it must still fire,
    // and only once.
    scene.after(t, 0.1, [&] { ++calls; });
    frames(3);
    scene.stop_routine(id);
    EXPECT_FALSE(scene.routine_running(id));
    // Ten more frames would have brought three more ticks, at the 6th, 9th and 12th frame.
    frames(10);
    EXPECT_EQ(t.ticks, 1);
    EXPECT_EQ(calls, 1);
    scene.stop_routine(id);  // stopping twice is harmless
}

// Destroying the middle of a chain takes what hangs below it and leaves the holder above it.
TEST_F(SceneTest, DestroyWaitsForFrameEndAndTakesTheSubtree) {
    GameObject& holder = scene.create("holder");
    GameObject& doomed = scene.create("doomed", &holder.transform());
    GameObject& grandchild = scene.create("grandchild", &doomed.transform());
    auto& t = grandchild.add<Ticker>(&log, "g");
    scene.awake_tree(grandchild);
    scene.start_routine(t, t.tick(0.05));
    // These references turn false once their target is freed, so they can be tested afterwards
    // where a plain reference would dangle.
    Ref<GameObject> ref_doomed(doomed), ref_grandchild(grandchild);
    Ref<Ticker> ref_behaviour(t);

    Recorder& killer = recorded("killer");
    bool seen_after_destroy = false;
    killer.on_update = [&] {
        // The killer goes on updating after its victim is gone, and the empty reference must not
        // be followed then.
        if (!ref_doomed) return;
        scene.destroy(*ref_doomed);
        // Right after the call everything can still be found and used; the object is only marked
        // as pending.
        seen_after_destroy =
            scene.find("grandchild") != nullptr && ref_grandchild && ref_doomed->destroy_pending();
    };
    frames(1);
    EXPECT_TRUE(seen_after_destroy);
    EXPECT_FALSE(ref_doomed);
    EXPECT_FALSE(ref_grandchild);
    EXPECT_FALSE(ref_behaviour);
    EXPECT_EQ(holder.transform().child_count(), 0);
    EXPECT_EQ(scene.find("grandchild"), nullptr);
    // Exactly one entry: the subtree is freed once, not once for each level.
    EXPECT_EQ(entries("g:freed").size(), 1u);
    frames(5);  // its routine went with it
    EXPECT_TRUE(entries("g:tick").empty());
}

TEST_F(SceneTest, DelayedDestroyCountsFrameTime) {
    GameObject& o = scene.create("o");
    Ref<GameObject> ref(o);
    scene.destroy(o, 0.05);
    // Two frames reach 0.033 s of the 0.05 s delay; the third completes it.
    frames(2);
    EXPECT_TRUE(ref);
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene.object_count(), 0u);
}

TEST_F(SceneTest, TemplatesBuildPlaceAndAwakeTheirTree) {
    // The builder only creates the tree. Placing it, attaching it to a parent and awakening it are
    // left to instantiate.
    scene.add_template("card", [&](Scene& s) -> GameObject& {
        GameObject& card = s.create("card");
        card.add<Recorder>(&log, "card");
        s.create("visual", &card.transform()).add<Recorder>(&log, "visual");
        s.create("label", &card.transform());
        return card;
    });
    GameObject& board = scene.create("board");
    board.transform().set_position({10, 0, 0});
    GameObject& card = scene.instantiate("card", {1, 2, 3}, &board.transform());
    // The position given is a world position: the board stands at x = 10, yet the card ends up at
    // x = 1 and not 11.
    EXPECT_EQ(card.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(card.transform().parent(), &board.transform());
    EXPECT_EQ(card.transform().child_count(), 2);
    EXPECT_EQ(card.transform().child(1)->game_object().name, "label");
    // Each object gets awake and enable together, and the parent comes before its child. The label
    // has no recorder and so leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"card:awake", "card:enable", "visual:awake", "visual:enable"}));
    EXPECT_TRUE(scene.has_template("card"));
    EXPECT_THROW(scene.instantiate("nope", {}), std::invalid_argument);
}

TEST_F(SceneTest, BehaviourAddedWithoutAwakeTreeIsAwokenBeforeStart) {
    GameObject& o = scene.create("o");
    o.add<Recorder>(&log, "o");
    // awake_tree was not called, so the frame itself has to catch up on awake and enable before it
    // starts the behaviour.
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"o:awake", "o:enable", "o:start", "o:update"}));
}

// A recorder whose rest the test asks for.
class Rester : public Recorder {
  public:
    using Behaviour::rest;
    using Recorder::Recorder;
};

// Adds resting to the scene fixture and reads the update walk back from the log as a list of
// names.
class RestTest : public SceneTest {
  protected:
    Rester& rester(const std::string& name, Transform* parent = nullptr) {
        GameObject& o = scene.create(name, parent);
        Rester& r = o.add<Rester>(&log, name);
        scene.awake_tree(o);
        return r;
    }
    // The names updated by one frame, in order.
    std::vector<std::string> updated_by_a_frame() {
        // Clearing discards earlier entries, so a test that needs them, such as a freed entry, has
        // to read them before calling this.
        log.clear();
        frames(1);
        std::vector<std::string> out;
        // Keeps the entries that end in the seven characters ":update" and cuts those off:
        // "a:update" gives "a", while "a:start" is passed over.
        for (const auto& e : log)
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ":update") == 0)
                out.push_back(e.substr(0, e.size() - 7));
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(RestTest, RestingLeavesTheWalkAndWakingKeepsTheOrder) {
    Rester& a = rester("a");
    Rester& b = rester("b");
    Rester& c = rester("c");
    rester("d");
    frames(1);
    // The flag says whether a change of place also wakes the behaviour. Either way it leaves the
    // walk.
    b.rest(false);
    c.rest(true);
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "d"}));
    EXPECT_EQ(scene.awake_behaviours(), 2u);
    EXPECT_TRUE(b.resting());

    // Woken in the opposite order, yet the walk returns to the order of creation.
    c.wake();
    b.wake();
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "b", "c", "d"}));
    EXPECT_EQ(scene.awake_behaviours(), 4u);

    // A behaviour may rest from its own update; the rest of the walk goes on.
    a.on_update = [&a] { a.rest(false); };
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "b", "c", "d"}));
    // The frame in which a went to rest still shows its update; only from the next one is it left
    // out.
    EXPECT_EQ(updated_by_a_frame(), (Names{"b", "c", "d"}));
}

TEST_F(RestTest, AWakeDuringTheWalkRunsThisFrameOnlyIfTheWalkHasNotPassedIt) {
    Rester& a = rester("a");
    Rester& b = rester("b");
    Rester& c = rester("c");
    Rester& d = rester("d");
    Rester& e = rester("e");
    frames(1);
    for (Rester* r : {&b, &c, &e}) r->rest(false);
    frames(1);  // out of the walk's list, not only marked
    // c lies ahead of a in the walk, so it is still reached this frame. b lies behind d, so its
    // wake counts from the next frame on.
    a.on_update = [&] { c.wake(); };
    d.on_update = [&] {
        b.wake();
        scene.wake_resting();  // e, still ahead
    };
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "c", "d", "e"}));
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "b", "c", "d", "e"}));
}

TEST_F(RestTest, AChangeOfPlaceWakesOnlyWhatRestsUntilMoved) {
    struct Case {
        const char* what;
        std::function<void(GameObject& top, GameObject& mid, GameObject& low)> change;
        bool wakes;
    };
    // Each change is made while both behaviours rest. The last case alters something near them but
    // not their own place, so it must wake neither.
    const Case cases[] = {
        {"its own move",
         [](GameObject&, GameObject&, GameObject& low) {
             low.transform().set_position({1, 0, 0});
         },
         true},
        {"a parent's move",
         [](GameObject& top, GameObject&, GameObject&) {
             top.transform().set_local_position({0, 2, 0});
         },
         true},
        {"a parent's scale",
         [](GameObject&, GameObject& mid, GameObject&) {
             mid.transform().set_local_scale({2, 2, 2});
         },
         true},
        {"a new parent",
         [](GameObject&, GameObject&, GameObject& low) { low.transform().set_parent(nullptr); }, true},
        {"a sibling's move",
         [](GameObject&, GameObject& mid, GameObject&) {
             mid.scene().create("sibling", &mid.transform()).transform().set_position({5, 5, 0});
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& top = scene.create("top");
        GameObject& mid = scene.create("mid", &top.transform());
        // The two differ only in their rest flag: moved asks to be woken by a change of place,
        // told does not and must sleep through every case.
        Rester& moved = rester("moved", &mid.transform());
        Rester& told = rester("told", &mid.transform());
        frames(1);
        // Moved since its place was last read: the rest itself must not lose the next change.
        moved.transform().set_local_position({0.5f, 0, 0});
        moved.rest(true);
        told.rest(false);
        frames(1);
        k.change(top, mid, moved.game_object());
        EXPECT_EQ(moved.resting(), !k.wakes);
        EXPECT_TRUE(told.resting());
        scene.destroy(top);
        // The new-parent case takes moved out of top's subtree, so it has to be destroyed by
        // itself. It can still be read here because destruction waits for the frame below.
        if (moved.transform().parent() == nullptr) scene.destroy(moved.game_object());
        frames(1);
    }
}

TEST_F(RestTest, InactiveObjectsLeaveTheWalkUntilActivated) {
    GameObject& parent = scene.create("parent");
    Recorder& child = recorded("child", &parent.transform());
    Recorder& own = recorded("own");
    recorded("other");
    frames(1);
    // One recorder is switched off through its parent and the other by its own flag; both must
    // drop out of the count.
    parent.set_active(false);
    own.game_object().set_active(false);
    frames(1);
    EXPECT_EQ(scene.awake_behaviours(), 1u);
    EXPECT_EQ(updated_by_a_frame(), (Names{"other"}));

    parent.set_active(true);
    own.game_object().set_active(true);
    EXPECT_EQ(updated_by_a_frame(), (Names{"child", "own", "other"}));
    // One update from the first frame and one from the last: the inactive frames added none.
    EXPECT_EQ(child.updates, 2);
}

TEST_F(RestTest, OnlyAFrameLongerThanItsDtWakesWhatRestsUpToIt) {
    Rester& r = rester("r");
    Rester& plain = rester("plain");
    frames(1);
    r.rest(true, frame_dt);
    plain.rest(true);
    // Frames as long as the given dt, or shorter, must leave the behaviour at rest; only a longer
    // one wakes it.
    for (float dt : {frame_dt, frame_dt / 2, frame_dt}) scene.frame(dt);
    EXPECT_TRUE(r.resting());
    const int before = r.updates;
    scene.frame(frame_dt * 1.5f);  // woken at the start of the frame, so updated in it
    EXPECT_EQ(r.updates, before + 1);
    EXPECT_FALSE(r.resting());
    EXPECT_TRUE(plain.resting());

    // Woken otherwise, it forgets the dt it rested with.
    r.rest(false, frame_dt);
    r.wake();
    r.rest(false);
    // The second rest named no dt, so even a frame twice as long must not wake it. A limit left
    // over from the first rest would.
    scene.frame(frame_dt * 2);
    EXPECT_TRUE(r.resting());
}

TEST_F(RestTest, DestroyedRestingBehavioursAreForgotten) {
    std::vector<Rester*> r;
    for (const char* name : {"a", "b", "c", "d"}) r.push_back(&rester(name));
    frames(1);
    for (Rester* x : r) x->rest(true);
    // Removal from the middle and from the end are separate cases for a list, so both are tried at
    // once.
    scene.destroy(r[1]->game_object());  // from the middle of the resting list
    scene.destroy(r[3]->game_object());  // and its end
    frames(1);
    EXPECT_EQ(entries("b:freed").size(), 1u);
    // If the resting list still held b or d, this would reach behaviours that have been freed.
    scene.wake_resting();
    EXPECT_EQ(updated_by_a_frame(), (Names{"a", "c"}));
    EXPECT_EQ(scene.awake_behaviours(), 2u);
}

}  // namespace
}  // namespace eng::test
