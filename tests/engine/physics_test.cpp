#include "engine/physics.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/internal/physics_world.h"
#include "engine/scene.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

class PhysicsTest : public SceneTest {
  protected:
    Recorder& card(const std::string& name, Vec3 pos, Transform* parent = nullptr) {
        Recorder& r = recorded(name, parent);
        r.game_object().layer = "Card";
        r.game_object().add<Area>();
        r.game_object().transform().set_position(pos);
        return r;
    }
    // Three settling neighbours on a's left, above and below, which are one tree (so they do not push each
    // other) and touch nothing on a's right: a is hemmed in. Returns the tree's root.
    Transform& hem(Recorder& a, const std::string& name) {
        const Vec3 p = a.game_object().transform().position();
        Recorder& root = card(name + "_w0", p + Vec3{-0.8f, 0, 0});
        Transform& t = root.game_object().transform();
        Recorder* walls[] = {&root, &card(name + "_w1", p + Vec3{-0.75f, 0.95f, 0}, &t),
                             &card(name + "_w2", p + Vec3{-0.75f, -0.95f, 0}, &t)};
        for (Recorder* w : walls) w->game_object().get<Area>()->set_settles(true);
        return t;
    }
};

TEST_F(PhysicsTest, OverlapStaysEveryStepAndExitsOnce) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {0.5f, 0, 0});
    card("far", {5, 0, 0});
    frames(6);  // 0.1 s: five fixed steps
    EXPECT_EQ(a.stays, 5);
    EXPECT_EQ(b.stays, 5);
    EXPECT_EQ(entries("a:stay:far").size(), 0u);

    b.game_object().transform().set_position({3, 0, 0});
    frames(6);
    EXPECT_EQ(a.exits, 1);
    EXPECT_EQ(b.exits, 1);
    EXPECT_EQ(a.stays, 5);
    EXPECT_EQ(entries("a:exit:b").size(), 1u);
}

TEST_F(PhysicsTest, DisablingDeactivatingOrDestroyingEndsTheOverlap) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {0.5f, 0, 0});
    Recorder& c = card("c", {-0.5f, 0, 0});
    Recorder& d = card("d", {0, 0.5f, 0});
    frames(3);
    b.game_object().get<Area>()->set_enabled(false);
    c.game_object().set_active(false);
    scene.destroy(d.game_object());
    frames(3);
    EXPECT_EQ(entries("a:exit:").size(), 3u);
    EXPECT_EQ(entries("b:exit:a").size(), 1u);
    EXPECT_EQ(entries("d:exit:").size(), 0u);  // the leaving side hears nothing
    int stays = a.stays;
    frames(6);
    EXPECT_EQ(a.stays, stays);
}

// An exit handler that clings to the leaving partner must not end up under freed memory.
class Clinger : public Behaviour {
  public:
    void on_overlap_exit(Area& mine, Area& other) override {
        mine.transform().set_parent(&other.transform());
        other.game_object().scene().create("late", &other.transform());
    }
};

TEST_F(PhysicsTest, ExitHandlersCannotHangOntoALeavingObject) {
    GameObject& stays = scene.create("stays");
    stays.add<Area>();
    stays.add<Clinger>();
    Recorder& leaves = card("leaves", {0.5f, 0, 0});
    frames(3);
    scene.destroy(leaves.game_object());
    frames(1);
    EXPECT_EQ(stays.transform().parent(), nullptr);
    EXPECT_EQ(scene.find("leaves"), nullptr);
    frames(3);
    stays.transform().set_position({1, 1, 0});  // still a sound root
    EXPECT_EQ(stays.transform().position(), (Vec3{1, 1, 0}));
}

TEST_F(PhysicsTest, BodyVelocityIntegratesAtTheFixedStep) {
    Recorder& a = card("a", {0, 0, -2});
    Body& body = a.game_object().add<Body>();
    body.set_velocity({2, -1});
    frames(60);  // fifty steps of 0.02 s
    Vec3 p = a.game_object().transform().position();
    EXPECT_NEAR(p.x, 2.0f, 1e-4);
    EXPECT_NEAR(p.y, -1.0f, 1e-4);
    EXPECT_EQ(p.z, -2);

    body.linear_damping = 5;
    body.set_velocity({1, 0});
    frames(1);
    frames(1);  // one step: damping first, then the move
    EXPECT_NEAR(body.velocity().x, 1.0f / 1.1f, 1e-5);

    // Stopped, it is left alone; given a velocity again, it moves again.
    body.set_velocity({});
    frames(6);
    const Vec3 stopped = a.game_object().transform().position();
    frames(6);
    EXPECT_EQ(a.game_object().transform().position(), stopped);
    body.linear_damping = 0;
    body.set_velocity({0, 1});
    frames(6);
    EXPECT_GT(a.game_object().transform().position().y, stopped.y + 0.05f);
}

TEST_F(PhysicsTest, AreaOnAChildFollowsItsWorldPosition) {
    GameObject& holder = scene.create("holder");
    holder.transform().set_position({10, 0, 0});
    Recorder& child = card("child", {10, 0, 0}, &holder.transform());
    Recorder& other = card("other", {0, 0, 0});
    frames(3);
    EXPECT_EQ(child.stays, 0);
    holder.transform().set_position({0.5f, 0, 0});
    frames(3);
    EXPECT_GT(other.stays, 0);
    EXPECT_NE(scene.physics().overlap_point({0.9f, 0}, "Card"), nullptr);
}

// On a board at rest nothing is looked at again unless it changed: each change must still be seen.
TEST_F(PhysicsTest, ChangesToRestingAreasAreSeen) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {1.5f, 0, 0});
    Area& second = a.game_object().add<Area>();  // two areas on one object
    second.set_size({0.2f, 0.2f});
    second.set_offset({0, 3});
    Recorder& c = card("c", {0, 3.7f, 0});
    frames(40);  // everything rests
    EXPECT_EQ(b.stays + c.stays, 0);

    a.game_object().get<Area>()->set_size({2.2f, 1});
    frames(3);
    EXPECT_GT(b.stays, 0);
    second.set_offset({0, 3.15f});  // reaches c
    frames(3);
    EXPECT_GT(c.stays, 0);
    a.game_object().get<Area>()->set_offset({-1, 0});
    frames(3);
    EXPECT_EQ(b.exits, 1);
    a.game_object().transform().set_position({0, -2, 0});  // both areas go with their object
    frames(3);
    EXPECT_EQ(c.exits, 1);
    EXPECT_NE(scene.physics().overlap_point({0, 1.15f}, "Card"), nullptr);  // the second area, moved
}

TEST_F(PhysicsTest, ScaledAreaGrowsWithoutRestartingItsOverlaps) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {1.05f, 0, 0});
    frames(3);
    EXPECT_EQ(a.stays, 0);
    a.game_object().transform().set_local_scale({1.2f, 1.2f, 1});
    frames(3);
    EXPECT_GT(b.stays, 0);
    a.game_object().transform().set_local_scale({1.3f, 1.3f, 1});
    frames(3);
    EXPECT_EQ(b.exits, 0);
}

// Boxes carry Box2D's polygon skin: they touch a little before their edges meet.
TEST_F(PhysicsTest, BoxesTouchWithinTheSkinDistance) {
    struct Case {
        Vec3 at;
        bool touch;
    };
    const Case cases[] = {
        {{1.015f, 0, 0}, true},      {{1.025f, 0, 0}, false},
        {{0, -1.015f, 0}, true},     {{0, -1.025f, 0}, false},
        {{1.007f, 1.007f, 0}, true}, {{1.015f, 1.015f, 0}, false},  // corners are rounded by the skin
    };
    card("a", {0, 0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        Recorder& b = card("b", c.at);
        frames(3);
        EXPECT_EQ(b.stays > 0, c.touch);
        scene.destroy(b.game_object());
        frames(1);
    }
}

// Many areas wander for a while, on a grid and in a crowd where each overlaps dozens of others; after every
// step the overlaps reported are exactly the touching pairs.
TEST_F(PhysicsTest, ReportedOverlapsMatchEveryTouchingPairWhileAreasMove) {
    struct Pairs : Behaviour {
        std::vector<std::pair<const Area*, const Area*>>* out = nullptr;
        void on_overlap_stay(Area& mine, Area& other) override { out->push_back({&mine, &other}); }
    };
    std::vector<std::pair<const Area*, const Area*>> seen;
    std::vector<GameObject*> objs;
    Random rnd(5);
    for (int i = 0; i < 180; ++i) {
        GameObject& o = scene.create("o");
        o.add<Area>();
        o.add<Pairs>().out = &seen;
        if (i < 120)
            o.transform().set_position(
                {static_cast<float>(i % 12) * 1.1f, static_cast<float>(i / 12) * 1.1f, 0});
        else
            o.transform().set_position({100 + rnd.real_range(0, 2.5f), rnd.real_range(0, 2.5f), 0});
        scene.awake_tree(o);
        objs.push_back(&o);
    }
    for (int step = 0; step < 60; ++step) {
        for (int k = 0; k < 20; ++k) {  // a few move, a few switch off or on
            GameObject& o = *objs[static_cast<size_t>(rnd.int_range(0, 180))];
            Vec3 p = o.transform().position();
            o.transform().set_position(
                {p.x + rnd.real_range(-0.8f, 0.8f), p.y + rnd.real_range(-0.8f, 0.8f), 0});
            if (k % 8 == 0) o.get<Area>()->set_enabled(!o.get<Area>()->enabled());
        }
        seen.clear();
        scene.frame(static_cast<float>(Scene::fixed_step));
        std::vector<std::pair<const Area*, const Area*>> expect;
        for (GameObject* a : objs)
            for (GameObject* b : objs) {
                const Area& aa = *a->get<Area>();
                const Area& ba = *b->get<Area>();
                if (a == b || !aa.enabled() || !ba.enabled()) continue;
                Vec3 d = a->transform().position() - b->transform().position();
                float gx = std::max(0.0f, std::abs(d.x) - 1), gy = std::max(0.0f, std::abs(d.y) - 1);
                const float reach = 2 * b2_polygonRadius + 10 * b2_epsilon;
                if (gx * gx + gy * gy < reach * reach) expect.push_back({&aa, &ba});
            }
        std::sort(seen.begin(), seen.end());
        std::sort(expect.begin(), expect.end());
        ASSERT_EQ(seen, expect) << "step " << step;
    }
}

// The quick answer is Box2D's own wherever it is asked: boxes of every size, near the origin and far out,
// with gaps spread finely around the skin distance along an edge and at a corner.
TEST(BoxesTouchTest, AnswersAsBox2dAroundTheSkinDistance) {
    Random rnd(7);
    const float skin = 2 * b2_polygonRadius;
    int touching = 0, apart = 0;
    for (int i = 0; i < 100000; ++i) {
        const float far = i % 3 == 0 ? 300.0f : 15.0f;
        const Vec2 ca{rnd.real_range(-far, far), rnd.real_range(-far, far)};
        const Vec2 ha{rnd.real_range(0.0005f, 1.5f), rnd.real_range(0.0005f, 1.5f)};
        const Vec2 hb{rnd.real_range(0.0005f, 1.5f), rnd.real_range(0.0005f, 1.5f)};
        // Mostly within a hair of the skin distance, some well inside or outside it.
        const float spread = i % 5 == 0 ? 0.01f : 2e-5f;
        const float gap = skin + rnd.real_range(-spread, spread);
        Vec2 cb;
        if (i % 2 == 0) {  // side by side, overlapping in y
            cb = {ca.x + ha.x + hb.x + gap, ca.y + rnd.real_range(-(ha.y + hb.y), ha.y + hb.y)};
        } else {  // corner to corner
            const float g = gap / std::sqrt(2.0f);
            cb = {ca.x - ha.x - hb.x - g, ca.y + ha.y + hb.y + g};
        }
        b2PolygonShape a, b;
        a.SetAsBox(ha.x, ha.y);
        b.SetAsBox(hb.x, hb.y);
        b2Transform xa, xb;
        xa.Set({ca.x, ca.y}, 0);
        xb.Set({cb.x, cb.y}, 0);
        const bool expect = b2TestOverlap(&a, 0, &b, 0, xa, xb);
        ASSERT_EQ(PhysicsWorld::boxes_touch(ca, ha, cb, hb), expect)
            << "case " << i << ": " << ca.x << "," << ca.y << " +" << ha.x << "," << ha.y << " / " << cb.x
            << "," << cb.y << " +" << hb.x << "," << hb.y;
        ++(expect ? touching : apart);
    }
    // Both answers came up often enough for the cases to mean something.
    EXPECT_GT(touching, 20000);
    EXPECT_GT(apart, 20000);
}

TEST_F(PhysicsTest, OverlapPointFindsTheLayerItIsAskedFor) {
    Recorder& card_a = card("a", {0, 0, 0});
    Recorder& dragged = card("dragged", {4, 0, 0});
    dragged.game_object().layer = "Click";
    Recorder& off = card("off", {8, 0, 0});
    off.game_object().get<Area>()->set_enabled(false);
    frames(1);
    struct Case {
        Vec2 point;
        const char* layer;
        const char* expect;  // nullptr: none
    };
    const Case cases[] = {
        {{0, 0}, "Card", "a"},      {{0.5f, 0.5f}, "Card", "a"},  // the box edge counts
        {{0, 0}, "Click", nullptr}, {{4.2f, -0.3f}, "Click", "dragged"},
        {{4, 0}, "Card", nullptr},  {{8, 0}, "Card", nullptr},  // disabled
        {{2, 0}, "Card", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " at " + std::to_string(c.point.x));
        Area* hit = scene.physics().overlap_point(c.point, c.layer);
        EXPECT_EQ(hit ? hit->game_object().name : std::string("none"), c.expect ? c.expect : "none");
    }
    card_a.game_object().layer = "Click";  // the layer is read when asked
    EXPECT_NE(scene.physics().overlap_point({0, 0}, "Click"), nullptr);
}

// Pairs that settle and cannot get apart (here nothing moves them) come to rest when one of them is hemmed
// in: told it ended, no more stays. Pairs with room around them, pairs that do not both settle, or where one
// covers the other's middle, go on.
TEST_F(PhysicsTest, ASettlingPairThatGetsNowhereRests) {
    struct Case {
        const char* name;
        float dx;  // apart along x, in box widths
        bool settles_a, settles_b;
        bool hemmed;  // a has three more settling neighbours
        bool rests;
        bool pushed;  // stays were reported before it came to rest
    };
    const Case cases[] = {
        {"AQuarterUnder", 0.8f, true, true, true, true, true},
        {"MiddlesClear", 0.6f, true, true, true, true, true},  // after a few tries for more
        {"LightTouch", 0.98f, true, true, true, true, false},  // at once, without a word
        {"MiddlesCovered", 0.4f, true, true, true, false, true},
        {"RoomAround", 0.8f, true, true, false, false, true},
        {"RoomAroundLightTouch", 0.98f, true, true, false, false, true},
        {"OnlyOneSettles", 0.8f, true, false, true, false, true},
        {"NeitherSettles", 0.8f, false, false, true, false, true},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder& a = card(std::string(c.name) + "_a", {0, y, 0});
        Recorder& b = card(std::string(c.name) + "_b", {c.dx, y, 0});
        a.game_object().get<Area>()->set_settles(c.settles_a);
        b.game_object().get<Area>()->set_settles(c.settles_b);
        if (c.hemmed) hem(a, c.name);
        y += 5;
        frames(240);
        const int stays = b.stays;
        EXPECT_EQ(stays > 0, c.pushed);
        frames(60);
        EXPECT_EQ(b.stays == stays, c.rests) << b.stays << " stays after " << stays;
        EXPECT_EQ(b.exits, c.rests && c.pushed ? 1 : 0);
        EXPECT_EQ(entries(std::string(c.name) + "_a:exit:" + c.name + "_b").size(), b.exits + 0u);
    }
}

TEST_F(PhysicsTest, ARestingPairWakesWhenPushedOverEachOthersMiddleOrGivenRoomAndEndsQuietly) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {0.9f, 0, 0});
    for (Recorder* r : {&a, &b}) r->game_object().get<Area>()->set_settles(true);
    Transform& walls = hem(a, "w");
    frames(90);
    ASSERT_EQ(b.exits, 1);
    ASSERT_EQ(scene.physics().touching_pairs(), 0u);

    b.game_object().transform().set_position({0.6f, 0, 0});  // closer, both middles still clear
    frames(6);
    const int stays = b.stays;
    EXPECT_EQ(scene.physics().touching_pairs(), 0u);
    b.game_object().transform().set_position({0.3f, 0, 0});  // over a's middle
    frames(6);
    EXPECT_GT(b.stays, stays);
    EXPECT_EQ(scene.physics().touching_pairs(), 1u);

    b.game_object().transform().set_position({0.9f, 0, 0});
    frames(90);  // rests again
    ASSERT_EQ(b.exits, 2);
    b.game_object().transform().set_position({3, 0, 0});  // parted: it was already told
    frames(6);
    EXPECT_EQ(b.exits, 2);
    b.game_object().transform().set_position({0.9f, 0, 0});  // a new overlap is watched afresh
    frames(3);
    const int back = b.stays;
    frames(3);
    EXPECT_GT(b.stays, back);
    frames(90);
    ASSERT_EQ(scene.physics().touching_pairs(), 0u);

    walls.set_position({-20, 0, 0});  // room around a again: the pair pushes on
    frames(3);
    const int resumed = b.stays;
    frames(3);
    EXPECT_GT(b.stays, resumed);
    EXPECT_EQ(scene.physics().touching_pairs(), 1u);
}

// A card's riders move with it and never part from it: their pair rests without a word, and is told of the
// end once they do part.
TEST_F(PhysicsTest, APairOfOneTreeRestsSilentlyUntilParted) {
    Recorder& root = card("root", {0, 0, 0});
    Recorder& rider = card("rider", {0, -0.3f, 0}, &root.game_object().transform());
    for (Recorder* r : {&root, &rider}) r->game_object().get<Area>()->set_settles(true);
    frames(90);
    EXPECT_EQ(scene.physics().touching_pairs(), 0u);
    EXPECT_EQ(root.exits, 0);

    rider.game_object().transform().set_parent(nullptr);  // left where it is
    frames(3);
    EXPECT_EQ(scene.physics().touching_pairs(), 1u);
    const int stays = root.stays;
    frames(3);
    EXPECT_GT(root.stays, stays);
    rider.game_object().transform().set_position({0, -3, 0});
    frames(3);
    EXPECT_EQ(root.exits, 1);
    EXPECT_EQ(rider.exits, 1);
}

// Pushed from several sides in one step, a body goes the way they push it on balance; the next step's
// pushes start afresh.
TEST_F(PhysicsTest, PushesInOneStepAverage) {
    Recorder& a = card("a", {0, 0, 0});
    Body& body = a.game_object().add<Body>();
    body.push({2, 0});
    body.push({-2, 0});
    body.push({0, 3});
    EXPECT_EQ(body.velocity(), (Vec2{0, 1}));
    frames(2);
    body.push({-2, 0});
    EXPECT_EQ(body.velocity(), (Vec2{-2, 0}));
}

// A pair that is drawing apart, however slowly, is not stopped.
TEST_F(PhysicsTest, ASettlingPairDrawingApartKeepsItsStays) {
    Recorder& a = card("a", {0, 0, 0});
    Recorder& b = card("b", {0.55f, 0, 0});
    for (Recorder* r : {&a, &b}) r->game_object().get<Area>()->set_settles(true);
    b.game_object().add<Body>().set_velocity({0.1f, 0});  // slower than a full stack's push
    frames(240);
    EXPECT_EQ(a.exits, 0);
    EXPECT_GT(a.stays, 190);
}

TEST_F(PhysicsTest, AreasInABoxAreTheOnesItOverlaps) {
    card("a", {0, 0, 0});
    card("edge", {2, 0, 0});  // its box only meets the query's edge
    card("b", {0.5f, 1.2f, 0});
    Recorder& off = card("off", {-0.8f, 0, 0});
    off.game_object().get<Area>()->set_enabled(false);
    frames(1);
    std::vector<Area*> found{nullptr};
    scene.physics().areas_in({0.5f, 0}, {1, 1}, found);
    std::vector<std::string> names;
    for (Area* area : found) names.push_back(area->game_object().name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace eng::test
