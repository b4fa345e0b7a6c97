#pragma once
// Coroutine support from whichever header the standard library has: libc++ before 15 only ships
// <experimental/coroutine>, where the same types live in std::experimental. Engine code names them
// through eng::coro so it compiles unchanged on both.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif
