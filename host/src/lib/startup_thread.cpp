/*
 * Runs a context-building function on a new pthread with its own stack size and name, joins it,
 * and hands the context back through a Job record both threads share. If the build throws, the
 * thread prints the message and leaves the result empty, which ends the process with code 101. A
 * failing pthread call throws FatalError instead.
 */
#include "src/lib/startup_thread.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/fatal_error.hpp"

namespace lindvor {
namespace {

struct Job {
  std::function<shell::AppContext()> build;
  std::optional<shell::AppContext> result;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), startup_thread_name);
  try {
    job->result = job->build();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "thread '%s' failed: %s\n", startup_thread_name, e.what());
  } catch (...) {
    std::fprintf(stderr, "thread '%s' failed: unknown error\n", startup_thread_name);
  }
  // The outcome travels only through job->result; this return value is never read.
  return nullptr;
}

[[noreturn]] void fail_to_create(int code) {
  throw shell::FatalError(std::string("unable to create thread with 8MiB stack: ") + std::strerror(code));
}

}  // namespace

shell::AppContext build_on_startup_thread(std::function<shell::AppContext()> build, ThreadStarter start) {
  pthread_attr_t attr;
  if (const int code = pthread_attr_init(&attr); code != 0) fail_to_create(code);
  const auto destroy_attr = [](pthread_attr_t* a) { pthread_attr_destroy(a); };
  // The guard destroys the attribute object on every later exit, including the throws from
  // fail_to_create.
  const std::unique_ptr<pthread_attr_t, decltype(destroy_attr)> attr_guard(&attr, destroy_attr);
  if (const int code = pthread_attr_setstacksize(&attr, startup_stack_size); code != 0) fail_to_create(code);

  Job job{std::move(build), std::nullopt};
  pthread_t thread{};
  if (const int code = start(&thread, &attr, &run_job, &job); code != 0) fail_to_create(code);
  // The join keeps job alive for the thread's whole run and makes its write to result visible
  // before the check below.
  if (const int code = pthread_join(thread, nullptr); code != 0) fail_to_create(code);

  if (!job.result) {
    std::fputs("generated application context failed during creation\n", stderr);
    std::fflush(stderr);
    std::exit(101);
  }
  return std::move(*job.result);
}

}  // namespace lindvor
