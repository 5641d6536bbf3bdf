#pragma once
// The coroutine support the routines need. Older standard libraries (the browser toolchain's libc++)
// ship it only as <experimental/coroutine>, where the compiler also looks for it; the few names the
// engine uses are brought into std there so the routine code reads the same on every toolchain.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
