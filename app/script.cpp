#include "app/script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/script_targets.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "game/combat/fog_placement.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace app {

using nlohmann::json;

namespace {

bool read_point(const json& j, eng::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool positive_int(const json& j, int& out, int min = 0) {
    if (!j.is_number_integer() || j.get<long long>() < min || j.get<long long>() > 10'000'000) return false;
    out = j.get<int>();
    return true;
}

std::optional<Step> parse_step(const json& j, int index, std::string* error) {
    auto bad = [&](const std::string& why) -> std::optional<Step> {
        *error = "step " + std::to_string(index) + ": " + why;
        return std::nullopt;
    };
    if (!j.is_object() || j.empty()) return bad("a step is a JSON object with one key");
    Step s;
    s.index = index;
    const bool placed = j.contains("spawn") || j.contains("spawn_fog");
    const std::string key = j.contains("spawn")       ? "spawn"
                            : j.contains("spawn_fog") ? "spawn_fog"
                                                      : j.begin().key();
    const json& v = placed ? j[key] : j.begin().value();
    if (key == "spawn_fog") {
        if (j.size() != 2 || !j.contains("at"))
            return bad("\"spawn_fog\" takes a day number and \"at\": [x, y]");
        if (!positive_int(v, s.count)) return bad("\"spawn_fog\" needs a whole day number");
        if (!read_point(j["at"], s.a)) return bad("\"at\" needs [x, y]");
        s.kind = Step::Kind::SpawnFog;
        return s;
    }
    if (key == "spawn") {
        if (j.size() != 2 || !j.contains("at")) return bad("\"spawn\" takes an id and \"at\": [x, y]");
        if (!j["spawn"].is_string()) return bad("\"spawn\" needs a card id text");
        if (!read_point(j["at"], s.a)) return bad("\"at\" needs [x, y]");
        s.kind = Step::Kind::Spawn;
        s.text = j["spawn"].get<std::string>();
        return s;
    }
    if (j.size() != 1) return bad("a step has exactly one key, found " + std::to_string(j.size()));
    if (key == "frames") {
        if (!positive_int(v, s.count)) return bad("\"frames\" needs a whole number of frames");
        s.kind = Step::Kind::Frames;
    } else if (key == "seconds") {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1e6)
            return bad("\"seconds\" needs a number of seconds");
        s.kind = Step::Kind::Seconds;
        s.seconds = v.get<double>();
    } else if (key == "scene") {
        if (!v.is_string() || (v != "Main" && v != "Game")) return bad("\"scene\" is \"Main\" or \"Game\"");
        s.kind = Step::Kind::Scene;
        s.text = v.get<std::string>();
    } else if (key == "click" || key == "dump" || key == "screenshot" || key == "sell") {
        if (!v.is_string() || v.get<std::string>().empty()) return bad("\"" + key + "\" needs a text");
        s.kind = key == "click"  ? Step::Kind::Click
                 : key == "dump" ? Step::Kind::Dump
                 : key == "sell" ? Step::Kind::Sell
                                 : Step::Kind::Screenshot;
        s.text = v.get<std::string>();
    } else if (key == "press" || key == "move" || key == "release" || key == "tap") {
        if (!read_point(v, s.a)) return bad("\"" + key + "\" needs [x, y]");
        s.kind = key == "press"     ? Step::Kind::Press
                 : key == "move"    ? Step::Kind::Move
                 : key == "release" ? Step::Kind::Release
                                    : Step::Kind::Tap;
    } else if (key == "drag") {
        if (!v.is_object() || !v.contains("from") || !v.contains("to"))
            return bad("\"drag\" needs \"from\" and \"to\"");
        if (!read_point(v["from"], s.a) || !read_point(v["to"], s.b))
            return bad("\"drag\" points are [x, y]");
        s.count = 10;
        if (v.contains("frames") && !positive_int(v["frames"], s.count, 1))
            return bad("\"frames\" of a drag is a whole number above 0");
        s.kind = Step::Kind::Drag;
    } else if (key == "stack" || key == "pay") {
        const char* second = key == "stack" ? "onto" : "shop";
        if (!v.is_object() || !v.contains("card") || !v.contains(second) || !v["card"].is_string() ||
            !v[second].is_string())
            return bad("\"" + key + "\" needs \"card\" and \"" + second + "\" texts");
        s.kind = key == "stack" ? Step::Kind::Stack : Step::Kind::Pay;
        s.text = v["card"].get<std::string>();
        s.text2 = v[second].get<std::string>();
    } else if (key == "advert") {
        if (!v.is_string() || (v != "reward" && v != "close"))
            return bad("\"advert\" is \"reward\" or \"close\"");
        s.kind = Step::Kind::Advert;
        s.text = v.get<std::string>();
    } else if (key == "expect" || key == "until") {
        // "until" waits, a frame at a time, for what "expect" checks at once, and fails when its "frames"
        // are spent.
        static const std::pair<const char*, Expectation::Op> kOps[] = {{"equals", Expectation::Op::Equals},
                                                                       {"not", Expectation::Op::Not},
                                                                       {"at_least", Expectation::Op::AtLeast},
                                                                       {"at_most", Expectation::Op::AtMost}};
        const bool until = key == "until";
        if (until && (!v.is_object() || !v.contains("frames") || !positive_int(v["frames"], s.count, 1)))
            return bad("\"until\" needs \"frames\", a whole number above 0, beside the condition");
        if (!v.is_object() || v.size() != (until ? 3u : 2u) || !v.contains("path") ||
            !v["path"].is_string() || v["path"].get<std::string>().empty())
            return bad("\"" + key + "\" needs a \"path\" text and one of equals, not, at_least, at_most");
        s.expect.path = v["path"].get<std::string>();
        bool found = false;
        for (const auto& [name, op] : kOps) {
            if (!v.contains(name)) continue;
            found = true;
            s.expect.op = op;
            s.expect.value = v[name];
            if ((op == Expectation::Op::AtLeast || op == Expectation::Op::AtMost) && !v[name].is_number())
                return bad(std::string("\"") + name + "\" compares with a number");
        }
        if (!found) return bad("\"" + key + "\" needs one of equals, not, at_least, at_most");
        s.kind = until ? Step::Kind::Until : Step::Kind::Expect;
    } else if (key == "key") {
        if (!v.is_string() || v != "escape") return bad("\"key\" is \"escape\" (a phone's Back key)");
        s.kind = Step::Kind::Key;
        s.text = v.get<std::string>();
    } else if (key == "app") {
        if (!v.is_string() || !app_event_named(v.get<std::string>()))
            return bad(
                "\"app\" is \"background\", \"foreground\", \"focus_lost\", \"textures_lost\" or "
                "\"low_memory\"");
        s.kind = Step::Kind::App;
        s.text = v.get<std::string>();
    } else if (key == "tap_pack") {
        if (!positive_int(v, s.count, 1)) return bad("\"tap_pack\" needs a whole number above 0");
        s.kind = Step::Kind::TapPack;
    } else {
        return bad("unknown step \"" + key + "\"");
    }
    return s;
}

}  // namespace

std::optional<eng::AppEvent> app_event_named(const std::string& name) {
    if (name == "background") return eng::AppEvent::EnterBackground;
    if (name == "foreground") return eng::AppEvent::EnterForeground;
    if (name == "focus_lost") return eng::AppEvent::FocusLost;
    if (name == "textures_lost") return eng::AppEvent::TexturesLost;
    if (name == "low_memory") return eng::AppEvent::LowMemory;
    return std::nullopt;
}

const char* app_event_name(eng::AppEvent e) {
    switch (e) {
        case eng::AppEvent::EnterBackground:
            return "background";
        case eng::AppEvent::EnterForeground:
            return "foreground";
        case eng::AppEvent::FocusLost:
            return "focus_lost";
        case eng::AppEvent::TexturesLost:
            return "textures_lost";
        case eng::AppEvent::LowMemory:
            return "low_memory";
    }
    return "";
}

std::optional<Script> parse_script(const std::string& json_text, std::string* error) {
    json doc = json::parse(json_text, nullptr, false);
    if (doc.is_discarded()) {
        *error = "the script is not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_array()) {
        *error = "a script is a JSON array of steps";
        return std::nullopt;
    }
    Script script;
    int index = 0;
    for (const json& j : doc) {
        auto step = parse_step(j, index++, error);
        if (!step) return std::nullopt;
        script.steps.push_back(std::move(*step));
    }
    return script;
}

std::optional<Script> load_script(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = "script " + path + " is a directory";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read script " + path;
        return std::nullopt;
    }
    // Read at most one byte past the cap: /dev/zero or a huge file is refused without reading it all.
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        *error = "cannot read script " + path;
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        *error = "script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return std::nullopt;
    }
    return parse_script(text, error);
}

ScriptRunner::ScriptRunner(Script script, ScriptHooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {}

void ScriptRunner::fail(const Step& step, const std::string& why) {
    if (error_.empty()) error_ = "step " + std::to_string(step.index) + ": " + why;
}

namespace {

eng::Vec2 world_to_screen(eng::Engine& engine, eng::Vec3 world) {
    eng::Scene* scene = engine.scene();
    if (!scene || !scene->main_camera()) return {world.x, world.y};
    return scene->main_camera()->world_to_screen(world);
}

// Where a card is taken: its title strip, 0.6 above its centre, which stays in view on a stack.
constexpr eng::Vec3 kGrip{0, 0.6f, 0};

void push(eng::Engine& engine, eng::TouchPhase phase, eng::Vec2 screen, eng::Vec2 delta) {
    if (eng::Scene* scene = engine.scene()) scene->input().push_touch({0, phase, screen, delta});
}

}  // namespace

void ScriptRunner::add_gesture(eng::Vec3 from, eng::Vec3 to, int frames) {
    stream_ = {Stream::Kind::Gesture, 0, static_cast<long long>(frames) + 2, from, to, frames, {}};
}

// Frame i of the running stream: a gesture presses, moves over its frames and releases; a pack tap presses,
// releases and waits five frames.
void ScriptRunner::run_streamed(long long i, eng::Engine& e) {
    switch (stream_.kind) {
        case Stream::Kind::Wait:
            return;
        case Stream::Kind::Gesture: {
            const long long frames = stream_.frames;
            if (i == 0) {
                eng::Vec2 p = world_to_screen(e, stream_.from);
                push(e, eng::TouchPhase::Began, p, {});
                last_screen_ = p;
            } else if (i <= frames) {
                eng::Vec3 at =
                    eng::lerp(stream_.from, stream_.to, static_cast<float>(i) / static_cast<float>(frames));
                eng::Vec2 p = world_to_screen(e, at);
                push(e, eng::TouchPhase::Moved, p, last_screen_ ? p - *last_screen_ : eng::Vec2{});
                last_screen_ = p;
            } else {
                eng::Vec2 p = world_to_screen(e, stream_.to);
                push(e, eng::TouchPhase::Ended, p, last_screen_ ? p - *last_screen_ : eng::Vec2{});
                last_screen_.reset();
            }
            return;
        }
        case Stream::Kind::TapPack: {
            // Taps after the pack has emptied (and vanished) tap nothing; only a step with no pack at all
            // fails.
            const long long phase = i % 7;
            if (phase == 0) {
                std::optional<eng::Vec3> pack = e.scene() ? first_pack_position(*e.scene()) : std::nullopt;
                if (!pack) {
                    if (i == 0) fail(stream_.step, "no pack on the board");
                    last_screen_.reset();
                    return;
                }
                eng::Vec2 p = world_to_screen(e, *pack);
                push(e, eng::TouchPhase::Began, p, {});
                last_screen_ = p;
            } else if (phase == 1) {
                if (last_screen_) push(e, eng::TouchPhase::Ended, *last_screen_, {});
                last_screen_.reset();
            }
            return;
        }
    }
}

void ScriptRunner::expand(const Step& step, eng::Engine& engine) {
    using K = Step::Kind;
    eng::Scene* scene = engine.scene();
    auto world = [](eng::Vec2 p) { return eng::Vec3{p.x, p.y, 0}; };
    switch (step.kind) {
        case K::Frames:
        case K::Seconds: {
            if (step.kind == K::Seconds && hooks_.elapsed) {
                // Frames of any length: wait until the run's frame time reaches the mark (a frame may pass
                // it).
                const double until = hooks_.elapsed() + step.seconds - 1e-6;
                actions_.push_back({[this, until](eng::Engine&) { wait_until(until); }});
                break;
            }
            long long n = step.kind == K::Frames ? step.count : std::llround(step.seconds * 60.0);
            stream_ = {Stream::Kind::Wait, 0, n, {}, {}, 0, {}};
            break;
        }
        case K::Scene:
            actions_.push_back({[name = step.text](eng::Engine& e) { e.load_scene(name); }});
            break;
        case K::Click: {
            eng::GameObject* obj = scene ? find_control(*scene, step.text) : nullptr;
            if (!obj) {
                fail(step, "no shown control named \"" + step.text + "\"");
                return;
            }
            eng::Vec2 viewport =
                scene->main_camera() ? scene->main_camera()->viewport() : eng::reference_screen;
            eng::Vec2 p = eng::screen_position(*obj, viewport);
            actions_.push_back({[p](eng::Engine& e) { push(e, eng::TouchPhase::Began, p, {}); }});
            actions_.push_back({[p](eng::Engine& e) { push(e, eng::TouchPhase::Ended, p, {}); }});
            break;
        }
        case K::Press:
        case K::Move:
        case K::Release: {
            eng::TouchPhase phase = step.kind == K::Press  ? eng::TouchPhase::Began
                                    : step.kind == K::Move ? eng::TouchPhase::Moved
                                                           : eng::TouchPhase::Ended;
            eng::Vec3 at = world(step.a);
            actions_.push_back({[this, phase, at](eng::Engine& e) {
                eng::Vec2 p = world_to_screen(e, at);
                push(e, phase, p,
                     last_screen_ && phase != eng::TouchPhase::Began ? p - *last_screen_ : eng::Vec2{});
                last_screen_ = p;
                if (phase == eng::TouchPhase::Ended) last_screen_.reset();
            }});
            break;
        }
        case K::Tap:
            add_gesture(world(step.a), world(step.a), 0);
            break;
        case K::Drag:
            add_gesture(world(step.a), world(step.b), step.count);
            break;
        case K::Stack: {
            fog::Card* card = find_card(step.text, nullptr);
            fog::Card* onto = find_card(step.text2, card);
            // Enemies released by a fog are not registered; they are found on the board.
            if (!onto && scene)
                for (fog::Card* e : fog::enemies_on_board(*scene))
                    if (e->objectID == step.text2) {
                        onto = e;
                        break;
                    }
            if (!card || !onto) {
                fail(step, "no registered card " + (card ? step.text2 : step.text));
                return;
            }
            // Pressed on its title strip, which the cards above leave uncovered; the card lands where the
            // pointer's offset puts it: over the top card of the other stack.
            eng::Vec3 from = card->transform().position() + kGrip;
            eng::Vec3 to = fog::Card::Find_Child(onto->transform()).position() + kGrip;
            add_gesture({from.x, from.y, 0}, {to.x, to.y, 0}, 20);
            break;
        }
        case K::Sell:
        case K::Pay: {
            fog::Card* card = find_card(step.text, nullptr);
            std::optional<eng::Vec3> target =
                scene
                    ? (step.kind == K::Sell ? sell_area_position(*scene) : shop_position(*scene, step.text2))
                    : std::nullopt;
            if (!card) {
                fail(step, "no registered card " + step.text);
                return;
            }
            if (!target) {
                fail(step, step.kind == K::Sell ? "no sell area" : "no shop button " + step.text2);
                return;
            }
            eng::Vec3 from = card->transform().position() + kGrip;
            add_gesture({from.x, from.y, 0}, {target->x + kGrip.x, target->y + kGrip.y, 0}, 10);
            break;
        }
        case K::TapPack:
            stream_ = {Stream::Kind::TapPack, 0, 7LL * step.count, {}, {}, 0, step};
            break;
        case K::SpawnFog:
            actions_.push_back({[this, step](eng::Engine&) {
                                    auto* gc = fog::GameController::instance;
                                    if (!gc) {
                                        fail(step, "no game scene");
                                        return;
                                    }
                                    fog::spawn_fog(*gc, {step.a.x, step.a.y, 0}, step.count);
                                },
                                false});
            break;
        case K::Spawn:
            actions_.push_back({[this, step](eng::Engine&) {
                                    if (!spawn_card(step.text, {step.a.x, step.a.y, 0}))
                                        fail(step, "cannot spawn " + step.text +
                                                       " (no game scene, or no such card)");
                                },
                                false});
            break;
        case K::Key:
            actions_.push_back({[](eng::Engine& e) {
                if (e.scene()) e.scene()->input().push_key(eng::Key::Escape);
            }});
            break;
        case K::App:
            actions_.push_back({[step](eng::Engine& e) {
                if (e.scene()) e.scene()->input().push_app_event(*app_event_named(step.text));
            }});
            break;
        case K::Advert:
            actions_.push_back({[this, step](eng::Engine&) {
                                    if (!hooks_.advert || !hooks_.advert(step.text == "reward"))
                                        fail(step, "no advert is showing");
                                },
                                false});
            actions_.push_back({[](eng::Engine&) {}});
            break;
        case K::Dump:
            actions_.push_back({[this, step](eng::Engine&) {
                                    if (!hooks_.dump || !hooks_.dump(step.text))
                                        fail(step, "cannot write " + step.text);
                                },
                                false});
            break;
        case K::Expect:
            actions_.push_back({[this, step](eng::Engine&) {
                                    if (!hooks_.state) {
                                        fail(step, "expect: no state to check");
                                        return;
                                    }
                                    std::string wrong = check_expectation(hooks_.state(), step.expect);
                                    if (wrong.empty()) return;
                                    fail(step, "expect " + wrong);
                                    expectation_failed_ = true;
                                },
                                false});
            break;
        case K::Until: {
            auto spent = std::make_shared<int>(0);
            poll_ = [this, step, spent](eng::Engine&) {
                if (!hooks_.state) {
                    fail(step, "until: no state to check");
                    return true;
                }
                std::string wrong = check_expectation(hooks_.state(), step.expect);
                if (wrong.empty()) return true;
                if (++*spent > step.count) {
                    fail(step, "until " + wrong + ", still after " + std::to_string(step.count) + " frames");
                    expectation_failed_ = true;
                    return true;
                }
                return false;
            };
            break;
        }
        case K::Screenshot:
            actions_.push_back({[this, step](eng::Engine&) {
                                    if (!hooks_.screenshot || !hooks_.screenshot(step.text))
                                        fail(step, "cannot write the screenshot " + step.text);
                                },
                                false});
            break;
    }
}

void ScriptRunner::wait_until(double until) {
    if (hooks_.elapsed() >= until) {
        frame_free_ = true;  // the mark is reached: the next step runs in this frame
        return;
    }
    actions_.push_front({[this, until](eng::Engine&) { wait_until(until); }});
}

bool ScriptRunner::before_frame(eng::Engine& engine) {
    while (error_.empty()) {
        if (poll_) {
            if (!poll_(engine)) return error_.empty();
            poll_ = nullptr;
            continue;
        }
        if (stream_.at < stream_.total) {
            run_streamed(stream_.at++, engine);
            return error_.empty();
        }
        if (actions_.empty()) {
            if (next_ >= script_.steps.size() && source_) {
                Pull pull = source_(block_);
                if (pull.kind == Pull::Pending) return true;
                if (pull.kind == Pull::Bad) error_ = pull.error;
                if (pull.kind != Pull::Got) return false;
                script_.steps.push_back(std::move(pull.step));
            }
            if (next_ >= script_.steps.size()) return false;
            expand(script_.steps[next_++], engine);
            continue;
        }
        Action a = std::move(actions_.front());
        actions_.pop_front();
        frame_free_ = false;
        a.run(engine);
        if (a.takes_frame && !frame_free_) return error_.empty();
    }
    return false;
}

}  // namespace app
