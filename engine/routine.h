#pragma once
#include "engine/coroutine.h"
#include <cstdint>
#include <exception>

namespace eng {

// A routine is a coroutine that waits in frame time:
//     Routine Countdown::run() { while (left > 0) { co_await wait(0.05f); left -= 0.05f; } }
// Start it with Scene::start_routine(behaviour, run()); it runs at once up to its first wait, and resumes on
// the first frame whose time is at or after the deadline (1 microsecond tolerance). Write routines as member
// functions, never as capturing lambdas: the captures would not outlive the lambda object.
class Routine {
public:
    struct promise_type {
        double wait_seconds = 0;
        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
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
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait_seconds = seconds; }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) { return {seconds}; }

// Identifies a started routine so that its starter can stop it; 0 is none.
using RoutineId = std::uint64_t;

}  // namespace eng
