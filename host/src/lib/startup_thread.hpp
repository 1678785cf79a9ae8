#pragma once
// The start-up thread that builds the application context: named, with a stack
// of its own size, waited for without a time-out.

#include <functional>

#include <pthread.h>

#include "shell/core/app_context.hpp"

namespace lindvor {

inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;
inline constexpr const char* startup_thread_name = "ctx-builder";  // at most 15 bytes

using ThreadStarter = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Runs `build` on the start-up thread and hands its context back.
// Thread creation failing throws FatalError ("unable to create thread with 8MiB
// stack: ..."); `build` failing reports on standard error and ends the process
// with exit code 101 at once. `start` is the thread creation call (a seam for tests).
[[nodiscard]] shell::AppContext build_on_startup_thread(std::function<shell::AppContext()> build,
                                                        ThreadStarter start = &pthread_create);

}  // namespace lindvor
