#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/components.h"
#include "engine/scene.h"

// Every heap allocation of the process is counted, so a frame can report how many it made.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replacement new above takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace eng;

constexpr float frame_dt = 1.0f / 60.0f;

// What an idle card does every frame: look at where it is and keep inside the board.
class IdleCard : public Behaviour {
  public:
    void update(float dt) override {
        Vec3 p = transform().position();
        if (p.x > 1000) transform().set_position({1000, p.y, p.z});
        elapsed += dt;
    }
    bool wants_pointer() const override { return true; }
    float elapsed = 0;
};

void add_card_template(Scene& scene) {
    scene.add_template("card", [](Scene& s) -> GameObject& {
        GameObject& card = s.create("card");
        card.layer = "Card";
        card.tag = "Card";
        auto& area = card.add<Area>();
        area.set_size({1.2f, 1.6f});
        card.add<Body>().linear_damping = 4;
        card.add<IdleCard>();
        GameObject& face = s.create("face", &card.transform());
        face.add<SpriteRenderer>().picture = "shape:round";
        face.add<TextLabel>().set_text("Berry");
        GameObject& picture = s.create("picture", &card.transform());
        picture.add<SpriteRenderer>().picture = "emoji:1F33E";
        return card;
    });
}

// Cards on a grid two units apart, so that none overlaps another.
void lay_out(Scene& scene, int count) {
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i)
        scene.instantiate("card", {static_cast<float>(i % side) * 2, static_cast<float>(i / side) * 2, 0});
}

void BM_IdleBoardFrame(benchmark::State& state) {
    Scene scene("Bench", Services{}, 1);
    scene.create("camera").add<Camera>();
    add_card_template(scene);
    lay_out(scene, static_cast<int>(state.range(0)));
    for (int i = 0; i < 120; ++i) scene.frame(frame_dt);  // past start-up and Box2D's sleep delay
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        scene.frame(frame_dt);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(frames));
    state.counters["objects"] = static_cast<double>(scene.object_count());
}
BENCHMARK(BM_IdleBoardFrame)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroyCards(benchmark::State& state) {
    Scene scene("Bench", Services{}, 1);
    add_card_template(scene);
    const int count = static_cast<int>(state.range(0));
    std::vector<GameObject*> made;
    made.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        made.clear();
        for (int i = 0; i < count; ++i)
            made.push_back(&scene.instantiate(
                "card", {static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 0}));
        scene.frame(frame_dt);
        for (GameObject* o : made) scene.destroy(*o);
        scene.frame(frame_dt);
    }
    state.counters["objects_left"] = static_cast<double>(scene.object_count());
}
BENCHMARK(BM_CreateAndDestroyCards)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
