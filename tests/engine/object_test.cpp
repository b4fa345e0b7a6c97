#include "engine/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/small_blocks.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

using ObjectTest = SceneTest;

TEST_F(ObjectTest, ChildrenKeepAttachOrderAndWorldPositionByDefault) {
    GameObject& base = scene.create("base");
    base.transform().set_position({1, 2, 0});
    base.transform().set_local_scale({2, 2, 1});
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b");
    GameObject& c = scene.create("c");
    a.transform().set_position({3, 4, -1});
    b.transform().set_position({5, 2, 0});

    a.transform().set_parent(&base.transform());
    b.transform().set_parent(&base.transform());
    c.transform().set_parent(&base.transform(), false);
    EXPECT_EQ(a.transform().position(), (Vec3{3, 4, -1}));
    EXPECT_EQ(a.transform().local_position(), (Vec3{1, 1, -1}));
    EXPECT_EQ(c.transform().position(), (Vec3{1, 2, 0}));  // local origin kept
    ASSERT_EQ(base.transform().child_count(), 3);
    EXPECT_EQ(base.transform().child(2), &c.transform());

    a.transform().set_parent(&base.transform());  // the same parent again keeps the order
    EXPECT_EQ(base.transform().child(0), &a.transform());

    b.transform().set_parent(nullptr);
    EXPECT_EQ(base.transform().child_count(), 2);
    EXPECT_EQ(base.transform().child(1), &c.transform());
    EXPECT_EQ(b.transform().position(), (Vec3{5, 2, 0}));

    base.transform().detach_children();
    EXPECT_EQ(base.transform().child_count(), 0);
    EXPECT_EQ(a.transform().position(), (Vec3{3, 4, -1}));
    auto roots = scene.roots();
    // Former children become roots in their old order.
    EXPECT_EQ(roots[roots.size() - 2], &a);
    EXPECT_EQ(roots.back(), &c);
}

// Made under a parent, an object is where one made as a root and moved there would be: last among the
// children, no root, placed, moved and switched off with its parent.
TEST_F(ObjectTest, AnObjectMadeUnderAParentIsAsOneMovedThere) {
    GameObject& base = scene.create("base");
    base.transform().set_position({1, 2, 0});
    base.transform().set_local_scale({2, 2, 1});
    GameObject& first = scene.create("first", &base.transform());
    const size_t roots = scene.roots().size();
    GameObject& made = scene.create("made", &base.transform());
    made.transform().set_local_position({1, 0, 0});
    EXPECT_EQ(scene.roots().size(), roots);
    ASSERT_EQ(base.transform().child_count(), 2);
    EXPECT_EQ(base.transform().child(0), &first.transform());
    EXPECT_EQ(base.transform().child(1), &made.transform());
    EXPECT_EQ(made.transform().parent(), &base.transform());
    EXPECT_EQ(made.transform().position(), (Vec3{3, 2, 0}));
    base.transform().set_position({0, 0, 0});
    EXPECT_EQ(made.transform().position(), (Vec3{2, 0, 0}));

    base.set_active(false);
    Recorder& hidden = recorded("hidden", &base.transform());
    EXPECT_FALSE(hidden.game_object().active_in_hierarchy());
    frames(2);
    EXPECT_EQ(hidden.updates, 0);
    base.set_active(true);
    frames(2);
    EXPECT_GT(hidden.updates, 0);
    made.transform().set_parent(nullptr);
    EXPECT_EQ(scene.roots().back(), &made);
    EXPECT_EQ(made.transform().position(), (Vec3{2, 0, 0}));
}

TEST_F(ObjectTest, ScaleIsInheritedAndScalesChildOffsets) {
    GameObject& root = scene.create("root");
    GameObject& mid = scene.create("mid", &root.transform());
    GameObject& leaf = scene.create("leaf", &mid.transform());
    root.transform().set_local_scale({2, 2, 1});
    mid.transform().set_local_scale({1.5f, 0.5f, 1});
    mid.transform().set_local_position({1, 1, 0});
    leaf.transform().set_local_position({2, 2, 0});
    EXPECT_EQ(leaf.transform().lossy_scale(), (Vec3{3, 1, 1}));
    EXPECT_EQ(leaf.transform().position(), (Vec3{2 + 6, 2 + 2, 0}));

    leaf.transform().set_position({0, 0, 0});
    EXPECT_EQ(leaf.transform().local_position(), (Vec3{-2.0f / 3.0f, -2, 0}));
}

// World values are cached: every change below must reach the leaf read before and after it.
TEST_F(ObjectTest, CachedWorldValuesFollowEveryChangeAboveThem) {
    GameObject& root = scene.create("root");
    GameObject& mid = scene.create("mid", &root.transform());
    GameObject& leaf = scene.create("leaf", &mid.transform());
    GameObject& other = scene.create("other");
    other.transform().set_position({10, 0, 0});
    mid.transform().set_local_position({0, -1, 0});
    leaf.transform().set_local_position({0, -1, 0});
    Transform& t = leaf.transform();
    EXPECT_EQ(t.position(), (Vec3{0, -2, 0}));

    root.transform().set_position({1, 1, 0});  // the root moves
    EXPECT_EQ(t.position(), (Vec3{1, -1, 0}));
    mid.transform().set_local_position({0, -2, 0});  // a middle link moves
    EXPECT_EQ(t.position(), (Vec3{1, -2, 0}));
    root.transform().set_local_scale({2, 2, 1});  // an ancestor scales
    EXPECT_EQ(t.lossy_scale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(t.position(), (Vec3{1, -5, 0}));
    mid.transform().set_parent(&other.transform(), false);  // the chain moves under another parent
    EXPECT_EQ(t.lossy_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(t.position(), (Vec3{10, -3, 0}));
    mid.transform().set_parent(nullptr);  // and becomes a root, keeping its place
    other.transform().set_position({-10, 0, 0});
    EXPECT_EQ(t.position(), (Vec3{10, -3, 0}));
    leaf.transform().set_position({4, 4, 0});  // the leaf itself is placed in world space
    EXPECT_EQ(t.local_position(), (Vec3{-6, 6, 0}));
    EXPECT_EQ(t.position(), (Vec3{4, 4, 0}));
}

// A change while part of the chain is already stale still reaches every level, however deep.
TEST_F(ObjectTest, DeepStackSeesChangesMadeWhileStale) {
    std::vector<GameObject*> chain{&scene.create("base")};
    for (int i = 1; i < 300; ++i) {
        chain.push_back(&scene.create("card", &chain.back()->transform()));
        chain.back()->transform().set_local_position({0, -0.5f, 0});
    }
    Transform& top = chain.back()->transform();
    EXPECT_FLOAT_EQ(top.position().y, -149.5f);
    chain[150]->transform().set_local_position({1, -0.5f, 0});  // the upper half goes stale...
    chain[0]->transform().set_position({0, 10, 0});             // ...and then the whole chain
    EXPECT_FLOAT_EQ(chain[149]->transform().position().y, 10 - 74.5f);
    EXPECT_FLOAT_EQ(top.position().x, 1);
    EXPECT_FLOAT_EQ(top.position().y, 10 - 149.5f);
}

TEST_F(ObjectTest, ParentInsideOwnSubtreeIsRefused) {
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b", &a.transform());
    a.transform().set_parent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    a.transform().set_parent(&a.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(b.transform().is_child_of(a.transform()));
    EXPECT_FALSE(a.transform().is_child_of(b.transform()));
}

TEST_F(ObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b", &a.transform());
    GameObject& c = scene.create("c", &b.transform());
    EXPECT_TRUE(c.active_in_hierarchy());
    a.set_active(false);
    EXPECT_FALSE(c.active_in_hierarchy());
    EXPECT_TRUE(c.active_self());
    c.transform().set_parent(nullptr);
    EXPECT_TRUE(c.active_in_hierarchy());
    a.set_active(true);
    b.set_active(false);
    c.transform().set_parent(&b.transform());
    EXPECT_FALSE(c.active_in_hierarchy());
}

TEST_F(ObjectTest, RefReadsNoneOnceTheObjectIsFreed) {
    GameObject& o = scene.create("o");
    Area& area = o.add<Area>();
    Ref<GameObject> obj(o);
    Ref<Area> comp(area);
    Ref<Area> empty;
    EXPECT_EQ(obj.get(), &o);
    EXPECT_EQ(comp.get(), &area);
    EXPECT_FALSE(empty);
    scene.destroy(o);
    EXPECT_TRUE(obj);  // still there until the frame ends
    frames(1);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(comp == empty);
}

TEST_F(ObjectTest, ComponentsAreFoundByTypeInChildOrder) {
    GameObject& card = scene.create("card");
    GameObject& v1 = scene.create("v1", &card.transform());
    GameObject& v2 = scene.create("v2", &card.transform());
    Area& second = v2.add<Area>();
    Area& first = v1.add<Area>();
    EXPECT_EQ(card.get<Area>(), nullptr);
    EXPECT_EQ(card.get_in_children<Area>(), &first);
    EXPECT_EQ(v2.get_in_children<Area>(), &second);
    auto& r = card.add<Recorder>(nullptr, "r");
    ASSERT_EQ(card.behaviours().size(), 1u);
    EXPECT_EQ(card.behaviours()[0], &r);
    EXPECT_LT(card.serial(), v2.serial());
}

TEST_F(ObjectTest, AnObjectMadeInAHeldPlaceTakesItsSerialAndMovesNoOther) {
    GameObject& owner = scene.create("owner");
    const std::uint64_t held = scene.keep_serials(2);
    GameObject& after = scene.create("after");
    EXPECT_EQ(held, owner.serial() + 1);
    EXPECT_EQ(after.serial(), owner.serial() + 3);
    GameObject& late = scene.create_kept(held + 1, "late", &owner.transform());
    EXPECT_EQ(late.serial(), held + 1);
    EXPECT_EQ(late.transform().parent(), &owner.transform());
    EXPECT_EQ(scene.create("next").serial(), after.serial() + 1);
    EXPECT_EQ(scene.find("late"), &late);
    // Only a serial already given out can be held: a guess at a future one is refused.
    EXPECT_THROW(scene.create_kept(scene.keep_serials(0), "future"), std::invalid_argument);
    EXPECT_THROW(scene.create_kept(0, "none"), std::invalid_argument);
}

// A behaviour that is not the first base of its class: its Behaviour part lies past the start of the object.
struct Tally {
    virtual ~Tally() = default;
    int tally = 0;
};
class LateBehaviour : public Tally, public Behaviour {
  public:
    void update(float) override { ++tally; }
};
// Components of other sizes and alignments than the usual ones.
struct alignas(64) WideComponent : Component {
    unsigned char bytes[100];
};
struct LargeComponent : Component {
    unsigned char bytes[5000];
};

// A final behaviour class, past another base, and a part that looks for it as it is freed.
class Tallied final : public Tally, public Behaviour {};
struct Seeker : Component {
    Tallied** seen = nullptr;
    ~Seeker() override { *seen = game_object().get<Tallied>(); }
};

TEST_F(ObjectTest, AFinalBehaviourIsFoundAsAnyOtherComponentIs) {
    GameObject& o = scene.create("o");
    Tallied* before = nullptr;
    Tallied* after = nullptr;
    o.add<Seeker>().seen = &before;
    EXPECT_EQ(o.get<Tallied>(), nullptr);
    o.add<Area>();
    o.add<Recorder>(nullptr, "r");
    Tallied& first = o.add<Tallied>();
    o.add<Tallied>();
    o.add<Seeker>().seen = &after;
    EXPECT_EQ(o.get<Tallied>(), &first);
    EXPECT_EQ(static_cast<Behaviour*>(o.get<Tallied>()), o.behaviours()[1]);
    scene.destroy(o);
    frames(1);
    // Freed last first: the later part still finds the behaviour, the earlier one finds it gone.
    EXPECT_EQ(after, &first);
    EXPECT_EQ(before, nullptr);
}

TEST_F(ObjectTest, ComponentsOfEveryShapeAreFoundAndRunWhateverTheirLayout) {
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b");
    a.add<Area>();
    auto& late = a.add<LateBehaviour>();
    auto& wide = a.add<WideComponent>();
    auto& large = b.add<LargeComponent>();
    auto& late_b = b.add<LateBehaviour>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&wide) % 64, 0u);
    // Asked twice: the second answer comes from what the first cast found.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a.get<LateBehaviour>(), &late);
        EXPECT_EQ(a.get<Behaviour>(), static_cast<Behaviour*>(&late));
        EXPECT_EQ(a.get<Tally>(), static_cast<Tally*>(&late));
        EXPECT_EQ(a.get<WideComponent>(), &wide);
        EXPECT_EQ(b.get<Area>(), nullptr);
        EXPECT_EQ(b.get<LargeComponent>(), &large);
        EXPECT_EQ(b.get<Behaviour>(), static_cast<Behaviour*>(&late_b));
    }
    ASSERT_EQ(a.behaviours().size(), 1u);
    EXPECT_EQ(a.behaviours()[0], static_cast<Behaviour*>(&late));
    scene.frame(frame_dt);
    scene.frame(frame_dt);
    EXPECT_EQ(late.tally, 2) << "the walk reaches the behaviour part, not the start of the object";
    EXPECT_EQ(late_b.tally, 2);

    // Freed and made again, in a new scene as at a load: the same answers.
    scene.destroy(a);
    scene.destroy(b);
    scene.frame(frame_dt);
    Scene next("next", Services{}, 2);
    GameObject& c = next.create("c");
    auto& again = c.add<LateBehaviour>();
    EXPECT_EQ(c.get<Behaviour>(), static_cast<Behaviour*>(&again));
    next.frame(frame_dt);
    next.frame(frame_dt);
    EXPECT_EQ(again.tally, 2);
}

// Mixed sizes share the slabs: blocks carved, freed and taken again never overlap.
TEST(SmallBlocksTest, BlocksOfMixedSizesAcrossManySlabsNeverOverlap) {
    struct Taken {
        unsigned char* p;
        std::size_t bytes;
    };
    std::vector<Taken> taken;
    std::uint32_t r = 7;
    for (int i = 0; i < 4000; ++i) {  // ~4 MB: dozens of slabs over more than one region
        r = r * 1664525u + 1013904223u;
        const std::size_t bytes = 1 + (r >> 8) % 2048;
        auto* p = static_cast<unsigned char*>(blocks::take(bytes));
        std::fill(p, p + bytes, static_cast<unsigned char>(i));
        taken.push_back({p, bytes});
        if (i % 5 == 4) {  // give some back so that tails and freed blocks are taken again
            Taken t = taken[taken.size() - 3];
            blocks::give(t.p, t.bytes);
            taken.erase(taken.end() - 3);
        }
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        const unsigned char want = taken[i].p[0];
        for (std::size_t k = 0; k < taken[i].bytes; ++k) ASSERT_EQ(taken[i].p[k], want) << "block " << i;
    }
    for (const Taken& t : taken) blocks::give(t.p, t.bytes);
}

// A shared count outlives its object; it must not take a block a list gave up, or it lies far from its
// object.
TEST(SmallBlocksTest, CountsAreNotTakenFromBlocksOtherPartsGaveUp) {
    void* part = blocks::take(32);
    blocks::give(part, 32);
    void* count = blocks::take(32, blocks::kCounts);
    EXPECT_NE(count, part);
    blocks::give(count, 32, blocks::kCounts);
    void* next_count = blocks::take(32, blocks::kCounts);
    void* next_part = blocks::take(32);
    EXPECT_NE(next_part, next_count);
    blocks::give(next_part, 32);
    blocks::give(next_count, 32, blocks::kCounts);
}

// What a measure of the memory objects hold counts: slabs taken beside the heap, less the blocks free or not
// yet cut. A block taken adds its size class whether it is cut fresh (here across slabs) or reused, and a
// block given back takes it off again; counts are held alike.
TEST(SmallBlocksTest, BytesHeldFollowEveryBlockTakenAndGivenBack) {
    auto held = [] { return static_cast<long long>(blocks::mapped_bytes() - blocks::idle_bytes()); };
    blocks::give(blocks::take(64), 64);
    if (blocks::idle_bytes() == 0) GTEST_SKIP() << "blocks are plain heap memory here";
    const long long before = held();
    std::vector<void*> parts;
    for (int i = 0; i < 3000; ++i) parts.push_back(blocks::take(60));  // 64-byte class, ~3 slabs
    void* count = blocks::take(32, blocks::kCounts);
    EXPECT_EQ(held(), before + 3000 * 64 + 32);
    for (int i = 0; i < 1000; ++i) blocks::give(parts[static_cast<size_t>(i)], 60);
    EXPECT_EQ(held(), before + 2000 * 64 + 32);
    for (int i = 0; i < 1000; ++i) parts[static_cast<size_t>(i)] = blocks::take(64);  // reused
    EXPECT_EQ(held(), before + 3000 * 64 + 32);
    for (void* p : parts) blocks::give(p, 64);
    blocks::give(count, 32, blocks::kCounts);
    EXPECT_EQ(held(), before);
}

}  // namespace
}  // namespace eng::test
