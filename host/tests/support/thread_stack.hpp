#pragma once
// The stack the system reserved for the calling thread.

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace lindvor::test {

inline std::size_t reserved_stack_of_this_thread() {
#ifdef _WIN32
  // The stack runs from its allocation's base up to the base the thread block records.
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(&region, &region, sizeof region);
  const auto* block = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
  return static_cast<std::size_t>(static_cast<const char*>(block->StackBase) -
                                  static_cast<const char*>(region.AllocationBase));
#else
  std::size_t size = 0;
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
#endif
}

}  // namespace lindvor::test
