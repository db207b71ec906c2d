// The coroutine names routines are written with. A standard library without <coroutine> (the
// browser build's) still has them under std::experimental, which its compiler accepts too.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace sky::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace sky::coro
#else
#include <experimental/coroutine>
namespace sky::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace sky::coro
#endif
