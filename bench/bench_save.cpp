// Saving and loading a board of 2,000 stacks of 3 cards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "game/flow/save_snapshot.h"
#include "game/scenes/game_scene.h"

namespace {

struct Board : fogbench::BenchGame {
    Board() : BenchGame("fogbound_bench_save", false) {}
    std::string path() const { return (dir / "my.xml").string(); }

    // 2,000 stacks of villager, bush and berry, written straight to the save file.
    // spread: the stacks stand apart, so the board rests instead of pushing itself apart.
    void write_file(bool spread = false) { fogbench::write_stacks_of_three(path(), spread); }
    // The spread board loaded on a board wide enough for it, with no save of the game's own and a couple
    // of seconds run so it lies where a frame leaves it.
    void load_spread_and_settle() {
        write_file(true);
        engine->load_scene_now("Game");
        gc().is_day_start = false;
        gc().min_x = gc().min_y = -300;
        gc().max_x = gc().max_y = 300;
        frames(120);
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

// What a save costs the main thread: the flat copy of the board into the kept buffers.
void BM_Snapshot2000Stacks(benchmark::State& state) {
    Board b;
    b.write_file();
    b.engine->load_scene_now("Game");
    fog::SaveSnapshot kept;
    for (auto _ : state) fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), kept);
    state.counters["stacks"] = static_cast<double>(kept.stacks.size());
    state.counters["cards"] = static_cast<double>(kept.cards.size());
}
BENCHMARK(BM_Snapshot2000Stacks)->Unit(benchmark::kMicrosecond);

// Three copies rotated as the worker rotates them, so none is warm from the last copy. Each has the room a
// save of this board takes, as a running game's buffers have, so the copy alone is measured.
struct RotatedSnapshots {
    fog::SaveSnapshot kept[3];
    size_t at = 0;

    explicit RotatedSnapshots(size_t cards) {
        for (fog::SaveSnapshot& k : kept) {
            k.stacks.reserve(cards);
            k.cards.reserve(cards);
            k.ids.reserve(cards * 16);
        }
    }
    fog::SaveSnapshot& next() {
        fog::SaveSnapshot& k = kept[at];
        at = (at + 1) % 3;
        return k;
    }
};

// The same as the save routine meets it: after a frame of the board has run, so the copy finds the board's
// objects where a frame leaves them in the caches, not where the copy before it left them.
void BM_SnapshotAfterFrame2000Stacks(benchmark::State& state) {
    Board b;
    b.load_spread_and_settle();
    RotatedSnapshots kept(b.gc().all_card_list.size());
    for (auto _ : state) {
        state.PauseTiming();
        b.engine->frame(fogbench::kFrame);
        state.ResumeTiming();
        fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), kept.next());
    }
    state.counters["cards"] = static_cast<double>(kept.kept[0].cards.size());
}
BENCHMARK(BM_SnapshotAfterFrame2000Stacks)->Unit(benchmark::kMicrosecond);
// A fixed number of copies, for counting instructions and cache misses under valgrind.
BENCHMARK(BM_SnapshotAfterFrame2000Stacks)->Name("BM_SnapshotAfterFrame2000Stacks/counted")->Iterations(12);

// The floor of the copy above: the same records copied from one contiguous block after a frame, as a save
// would cost if the game kept every stack's record, its place and timer bar included, up to date as the
// stack changes. The walk's distance from it is the price of reading the records out of the board's
// objects.
void BM_SnapshotFloorAfterFrame2000Stacks(benchmark::State& state) {
    Board b;
    b.load_spread_and_settle();
    fog::SaveSnapshot kept_records;
    fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), kept_records);
    fog::SaveSnapshot kept[3];
    size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.engine->frame(fogbench::kFrame);
        state.ResumeTiming();
        fog::SaveSnapshot& out = kept[at];
        out.stacks.assign(kept_records.stacks.begin(), kept_records.stacks.end());
        out.cards.assign(kept_records.cards.begin(), kept_records.cards.end());
        out.ids.assign(kept_records.ids);
        benchmark::DoNotOptimize(out.ids.data());
        at = (at + 1) % 3;
    }
    state.counters["cards"] = static_cast<double>(kept_records.cards.size());
}
BENCHMARK(BM_SnapshotFloorAfterFrame2000Stacks)->Unit(benchmark::kMicrosecond);

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Microseconds of CPU this thread has used: unlike the wall clock it leaves out the time the process waits
// for a core, which on a shared machine can be larger than the frame itself.
double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// What a save costs the main thread in a game, where the save reads again only the stacks that changed
// since the last one: range(0) stacks get a new number between saves (0: a board at rest; 2,000: every
// stack). Each save waits for the last one to land first, and the time is this thread's CPU time in the
// handover alone (the process's would count the worker's writing).
void BM_SaveChangedStacks(benchmark::State& state) {
    Board b;
    b.load_spread_and_settle();
    auto* writer = fog::ExportSceneInfoToXML::instance;
    writer->Save_Later();  // the first save reads the whole board
    std::vector<fog::Card*> roots;
    for (eng::GameObject* root : b.scene().root_objects())
        if (fog::Card* c = root->get<fog::Card>(); c && root->active_self()) roots.push_back(c);
    const auto changed = std::min(roots.size(), static_cast<size_t>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writer->Wait_Saves();
        ++turn;
        for (size_t i = 0; i < changed; ++i)
            roots[i * roots.size() / changed]->trans_count += turn % 2 ? 1 : -1;
        // A second of frames, as between a game's saves: the buffers the worker last read are no longer
        // in its core's cache, and the board's objects are where frames leave them.
        for (int f = 0; f < 60; ++f) b.engine->frame(fogbench::kFrame);
        state.ResumeTiming();
        const double c0 = thread_cpu_us();
        writer->Save_Later();
        state.SetIterationTime((thread_cpu_us() - c0) / 1e6);
    }
    writer->Wait_Saves();
    state.counters["stacks"] = static_cast<double>(roots.size());
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_SaveChangedStacks)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The whole board copied after a second of frames, every stack given a new number first and the worker
// having written the board just before, as BM_SaveChangedStacks/2000 meets it: what a save that read every
// stack again costs, the yardstick for a save of a board where everything changed.
void BM_SnapshotAfterSecond2000Stacks(benchmark::State& state) {
    Board b;
    b.load_spread_and_settle();
    RotatedSnapshots kept(b.gc().all_card_list.size());
    std::vector<fog::Card*> roots;
    for (eng::GameObject* root : b.scene().root_objects())
        if (fog::Card* c = root->get<fog::Card>(); c && root->active_self()) roots.push_back(c);
    auto* writer = fog::ExportSceneInfoToXML::instance;
    writer->ExportXML();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++turn;
        for (fog::Card* c : roots) c->trans_count += turn % 2 ? 1 : -1;
        for (int f = 0; f < 60; ++f) b.engine->frame(fogbench::kFrame);
        state.ResumeTiming();
        const double c0 = thread_cpu_us();
        fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), kept.next());
        state.SetIterationTime((thread_cpu_us() - c0) / 1e6);
        writer->ExportXML();
    }
    state.counters["cards"] = static_cast<double>(kept.kept[0].cards.size());
}
BENCHMARK(BM_SnapshotAfterSecond2000Stacks)->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the worker does with it before the durable replace: the SaveFile, then the document text.
void BM_SnapshotText2000Stacks(benchmark::State& state) {
    Board b;
    b.write_file();
    b.engine->load_scene_now("Game");
    fog::SaveSnapshot snap;
    fog::ExportSceneInfoToXML::snapshot_into(b.scene(), b.gc(), snap);
    fog::SaveFile file;
    std::string text;
    for (auto _ : state) {
        fog::save_file_of(snap, file);
        text.clear();
        fog::append_save_text(file, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SnapshotText2000Stacks)->Unit(benchmark::kMicrosecond);

// Frames of a resting board of 2,000 stacks with a save handed to the worker every `range(0)` frames.
// Each iteration is one frame, timed on its own and counted as one of three kinds: the frame that takes the
// snapshot and hands it over; a frame that starts while a save is still in flight (waiting for the worker
// or being written: the other core's memory and cache traffic lands on it); any other frame.
// Physics steps at 50 Hz, so one 60 Hz frame in six runs no step and costs a fraction of the others: a
// save every 180 frames (the routine's 3 s) would always land on the same one of the six and compare a
// cheap frame with the median. 181 walks the saves through every phase, and each saving or writing frame
// is compared with the median plain frame of its own phase; the ratios (and the extra microseconds) are
// the medians of those. handover_us is the part of the saving frame spent in Save_Later.
// Every frame is timed twice: by the wall clock, and by this thread's CPU time (the cpu_ counters), which
// the other processes of a loaded machine do not inflate. Every frame reads both clocks at the same three
// points, saving or not, so the clocks themselves cost every kind of frame the same.
// A game saves every 3 s, long after the last write landed, so the worker is idle when a save comes; here
// frames run back to back, 181 of them in a few milliseconds, so the benchmark waits for the last save to
// land a while before the next one is due (outside any frame's time). The first frames after such a wait
// find the caches cold and cost up to three times a plain frame, so they are counted as none of the three
// kinds. With a save every frame (range 1) it never waits and the worker never rests: the worst case, not
// the game's.
void BM_SaveCadence2000Stacks(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    constexpr int kPhases = 6;   // frames per physics cycle: five 0.02 s steps in six 60 Hz frames
    constexpr int kSettle = 60;  // frames run between the last save landing and the next one
    constexpr int kRewarm = 15;  // frames after a wait that are not counted
    const int every = static_cast<int>(state.range(0));
    Board b;
    b.load_spread_and_settle();  // only the saves this benchmark hands over
    auto* writer = fog::ExportSceneInfoToXML::instance;
    writer->Wait_Saves();
    struct Timed {
        int phase;
        double us, cpu_us;
    };
    std::vector<Timed> saving, writing, plain;
    std::vector<double> handover, cpu_handover;
    long frame = 0;
    int since_wait = kRewarm;
    for (auto _ : state) {
        const int phase = static_cast<int>(frame % kPhases);
        const bool save = frame % every == 0;
        if (every > kSettle && frame % every == every - kSettle) {
            writer->Wait_Saves();
            since_wait = 0;
        }
        ++frame;
        const bool busy = writer->saving();
        const auto t0 = clock::now();
        const double c0 = thread_cpu_us();
        if (save) writer->Save_Later();
        const auto t1 = clock::now();
        const double c1 = thread_cpu_us();
        b.engine->frame(fogbench::kFrame);
        const auto t2 = clock::now();
        const double c2 = thread_cpu_us();
        if (save) {
            handover.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            cpu_handover.push_back(c1 - c0);
        }
        const Timed t{phase, std::chrono::duration<double, std::micro>(t2 - t0).count(), c2 - c0};
        if (save)
            saving.push_back(t);
        else if (since_wait >= kRewarm)
            (busy ? writing : plain).push_back(t);
        ++since_wait;
    }
    writer->Wait_Saves();
    auto report = [&](const char* prefix, double Timed::*us) {
        const std::string p = prefix;
        std::vector<double> all, of_phase[kPhases];
        for (const Timed& t : plain) {
            all.push_back(t.*us);
            of_phase[t.phase].push_back(t.*us);
        }
        double base_of[kPhases];
        for (int ph = 0; ph < kPhases; ++ph) base_of[ph] = median(of_phase[ph]);
        auto ratio = [&](const std::vector<Timed>& frames) {
            std::vector<double> r;
            for (const Timed& t : frames)
                if (base_of[t.phase] > 0) r.push_back(t.*us / base_of[t.phase]);
            return median(r);
        };
        auto extra = [&](const std::vector<Timed>& frames) {
            std::vector<double> d;
            for (const Timed& t : frames) d.push_back(t.*us - base_of[t.phase]);
            return median(d);
        };
        auto times = [&](const std::vector<Timed>& frames) {
            std::vector<double> v;
            for (const Timed& t : frames) v.push_back(t.*us);
            return median(v);
        };
        state.counters[p + "frame_us"] = median(all);
        state.counters[p + "save_frame_us"] = times(saving);
        state.counters[p + "writing_frame_us"] = times(writing);
        state.counters[p + "save_ratio"] = ratio(saving);
        state.counters[p + "writing_ratio"] = ratio(writing);
        state.counters[p + "save_extra_us"] = extra(saving);
        state.counters[p + "writing_extra_us"] = extra(writing);
    };
    report("", &Timed::us);
    report("cpu_", &Timed::cpu_us);
    state.counters["handover_us"] = median(handover);
    state.counters["cpu_handover_us"] = median(cpu_handover);
    state.counters["saves"] = static_cast<double>(saving.size());
    state.counters["writing_frames"] = static_cast<double>(writing.size());
    state.counters["cards"] = static_cast<double>(b.gc().all_card_list.size());
}
BENCHMARK(BM_SaveCadence2000Stacks)->Arg(181)->Iterations(181 * 60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCadence2000Stacks)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
