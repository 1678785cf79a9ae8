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
  // The stack is one reservation: add up the regions that share its allocation.
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(&region, &region, sizeof region);
  const void* const base = region.AllocationBase;
  std::size_t size = 0;
  for (const char* at = static_cast<const char*>(base);
       VirtualQuery(at, &region, sizeof region) != 0 && region.AllocationBase == base; at += region.RegionSize) {
    size += region.RegionSize;
  }
  return size;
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
