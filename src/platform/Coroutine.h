#pragma once
// The one place that includes coroutine support: g++ has <coroutine>, the browser toolchain only
// <experimental/coroutine>. Everything else uses host::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace host::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace host::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace host::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace host::coro
#else
#error "no coroutine support"
#endif
