#pragma once
#include <cstdint>
#include <exception>

#include "engine/coroutine.h"

namespace eng {

// A routine is a coroutine that waits in frame time:
//     Routine Countdown::run() { while (left > 0) { co_await wait(0.05f); left -= 0.05f; } }
// Start it with Scene::start_routine(behaviour, run()); it runs at once up to its first wait, and resumes on
// the first frame whose time is at or after the deadline (1 microsecond tolerance). Write routines as member
// functions, never as capturing lambdas: the captures would not outlive the lambda object.
//
// wait(s) counts from the frame the routine resumed on, so every wait loses the part of a frame by which
// it overshot. A routine that measures time in steps uses tick(s) instead: its deadline counts from the
// previous deadline, and a frame that passes several deadlines resumes it once for each, so n ticks take
// n * s seconds of frame time whatever the frame rate.
class Routine {
  public:
    struct promise_type {
        double wait_seconds = 0;
        bool catch_up = false;
        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_{};
};

struct WaitSeconds {
    double seconds;
    bool catch_up = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait_seconds = seconds;
        h.promise().catch_up = catch_up;
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) {
    return {seconds, false};
}
// A step of a fixed schedule: seconds after the previous deadline (after now for a routine's first wait).
// Give it a step of more than the time tolerance; a step of zero or less waits as wait(0) does.
inline WaitSeconds tick(double seconds) {
    return {seconds, seconds > 1e-6};
}

// Identifies a started routine so that its starter can stop it; 0 is none.
using RoutineId = std::uint64_t;

}  // namespace eng
