#pragma once

// The coroutine support of whichever standard library the build uses: the standard header where
// the library has it, else the experimental one (older libc++, as in the browser toolchain). The
// engine names these through `engine::coro` and never `std::` directly, so routines build with
// either.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "this standard library offers no coroutines"
#endif
