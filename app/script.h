#pragma once
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/dump_query.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/math.h"

namespace app {

// One step of a script: a JSON object with one key (and "at" beside "spawn").
struct Step {
    enum class Kind {
        Frames,
        Seconds,
        Scene,
        Click,
        Press,
        Move,
        Release,
        Tap,
        Drag,
        Stack,
        Spawn,
        Advert,
        Dump,
        Screenshot,
        TapPack,
        Sell,
        Pay,
        SpawnFog,
        Expect,
        Key,
        App,
        Until
    };
    Kind kind = Kind::Frames;
    int index = 0;  // position in the script, for messages
    int count = 0;  // frames, tap count, drag frames, the frames an "until" may wait
    double seconds = 0;
    std::string text;   // scene, control, card id, advert mode, path, shop flag
    std::string text2;  // stack target id
    eng::Vec2 a{}, b{};
    Expectation expect;
};

struct Script {
    std::vector<Step> steps;
};

// The platform event a script's "app" step names.
std::optional<eng::AppEvent> app_event_named(const std::string& name);
const char* app_event_name(eng::AppEvent e);

// Parses and checks a whole script before anything runs; an error names the step's index.
std::optional<Script> parse_script(const std::string& json_text, std::string* error);
std::optional<Script> load_script(const std::string& path, std::string* error);

// What the runner needs from the application beyond the engine.
struct ScriptHooks {
    std::function<bool(const std::string& path)> dump;
    std::function<bool(const std::string& path)> screenshot;
    std::function<bool(bool rewarded)> advert;  // false when no advert is showing
    // Frame time the run has played so far; {"seconds": S} waits for S of it. Unset: 1/60 s per frame.
    std::function<double()> elapsed;
    std::function<nlohmann::ordered_json()> state;  // the state dump, for expect steps
};

// Script files above this size are refused before they are read.
inline constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

// Feeds a script into the engine frame by frame: before_frame() pushes this frame's input and returns
// false once every step has run. A step that cannot be carried out (a missing control or card) stops the
// run with error() set; so does an expect step the state does not meet, or an until step whose frames run
// out before the state meets it, with expectation_failed() set.
// Waits, gestures and pack taps make their frames one at a time, so a step of a million frames costs no
// more memory than a step of one.
class ScriptRunner {
  public:
    // A step handed over while the script runs (StepStream): Pending when none has come yet.
    struct Pull {
        enum Kind { Got, Pending, End, Bad } kind = End;
        Step step;
        std::string error;
    };
    ScriptRunner(Script script, ScriptHooks hooks);
    // Once the given steps have run, steps come from `source`, asked with `block` to wait for the next one
    // (headless) or not (a window keeps drawing meanwhile).
    void set_source(std::function<Pull(bool block)> source, bool block) {
        source_ = std::move(source);
        block_ = block;
    }
    bool before_frame(eng::Engine& engine);
    const std::string& error() const { return error_; }
    bool expectation_failed() const { return expectation_failed_; }
    bool done() const {
        return next_ >= script_.steps.size() && actions_.empty() && stream_.at >= stream_.total && !poll_;
    }

  private:
    struct Action {
        std::function<void(eng::Engine&)> run;
        bool takes_frame = true;
    };
    void expand(const Step& step, eng::Engine& engine);
    void fail(const Step& step, const std::string& why);
    void add_gesture(eng::Vec3 from, eng::Vec3 to, int frames);
    void wait_until(double until);
    void run_streamed(long long i, eng::Engine& engine);

    // The frames of the running wait, gesture or pack taps, made as they come.
    struct Stream {
        enum class Kind { Wait, Gesture, TapPack } kind = Kind::Wait;
        long long at = 0, total = 0;
        eng::Vec3 from{}, to{};
        int frames = 0;
        Step step;
    };
    Stream stream_;

    Script script_;
    ScriptHooks hooks_;
    size_t next_ = 0;
    std::deque<Action> actions_;
    std::string error_;
    bool expectation_failed_ = false;
    std::function<Pull(bool)> source_;
    // The running "until": asked before every frame until it says it is done; the steps after it wait.
    std::function<bool(eng::Engine&)> poll_;
    bool block_ = true;
    std::optional<eng::Vec2> last_screen_;
    bool frame_free_ = false;  // set by an action that turned out to need no frame
};

}  // namespace app
