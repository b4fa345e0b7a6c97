// Saving and loading a board of 2,000 stacks of 3 cards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/bench_game.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/save_file.h"
#include "game/scenes/game_scene.h"

namespace {

struct Board : fogbench::BenchGame {
    Board() : BenchGame("fogbound_bench_save", false) {}
    std::string path() const { return (dir / "my.xml").string(); }

    // 2,000 stacks of villager, bush and berry, written straight to the save file.
    // spread: the stacks stand apart, so the board rests instead of pushing itself apart.
    void write_file(bool spread = false) {
        fog::SaveFile save;
        save.day_num = 4;
        for (int i = 0; i < 2000; ++i) {
            fog::SavedCard c;
            c.position =
                spread
                    ? eng::Vec3{static_cast<float>(i % 50) * 2 - 50, static_cast<float>(i / 50) * 3 - 60, 0}
                    : eng::Vec3{static_cast<float>(i % 50) - 25, static_cast<float>(i / 50) - 20, 0};
            c.id_list = {"43010000000003,3,0,0", "10050111505102,999,5,1", "51010100000002,1,0,1"};
            c.trans_count = 3;
            c.bar_list = {"4", "10", "0"};
            save.cards.push_back(c);
        }
        std::string why;
        fog::replace_file_durably(path(), fog::write_save_text(save), &why);
    }
};

void BM_Load2000Stacks(benchmark::State& state) {
    Board b;
    b.write_file();
    for (auto _ : state) {
        b.engine->load_scene_now("Game");
        benchmark::DoNotOptimize(fog::GameController::instance->all_card_list.size());
    }
}
BENCHMARK(BM_Load2000Stacks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Save2000Stacks(benchmark::State& state) {
    Board b;
    b.write_file();
    b.engine->load_scene_now("Game");
    auto* writer = fog::ExportSceneInfoToXML::instance;
    for (auto _ : state) writer->ExportXML();
    state.counters["writes_per_save"] =
        static_cast<double>(writer->writes()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Save2000Stacks)->Unit(benchmark::kMillisecond);

// What the save routine costs the main thread: the snapshot into the kept buffers alone, and a whole
// frame in which it hands a save to the worker beside a frame that does not.
void BM_Snapshot2000Stacks(benchmark::State& state) {
    Board b;
    b.write_file();
    b.engine->load_scene_now("Game");
    fog::SaveFile kept;
    for (auto _ : state) fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), kept);
    state.counters["cards"] = static_cast<double>(kept.cards.size());
}
BENCHMARK(BM_Snapshot2000Stacks)->Unit(benchmark::kMicrosecond);

void BM_FrameOf2000Stacks(benchmark::State& state) {
    const bool saves = state.range(0) != 0;
    Board b;
    b.write_file(true);
    b.engine->load_scene_now("Game");
    b.gc().is_day_start = false;  // only the saves this benchmark hands over
    b.gc().min_x = b.gc().min_y = -300;
    b.gc().max_x = b.gc().max_y = 300;
    b.frames(120);
    auto* writer = fog::ExportSceneInfoToXML::instance;
    for (auto _ : state) {
        if (saves) writer->Save_Later();
        b.engine->frame(fogbench::kFrame);
    }
    writer->Wait_Saves();
    state.counters["writes"] = writer->writes();
}
BENCHMARK(BM_FrameOf2000Stacks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
