#pragma once
// The calling thread as a COM single-threaded apartment for as long as the object lives.

#include <objbase.h>

namespace lindvor::shell::win32 {

class ComApartment {
 public:
  ComApartment() : m_entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (m_entered) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool m_entered;
};

}  // namespace lindvor::shell::win32
