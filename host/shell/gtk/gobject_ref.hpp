#pragma once
// RAII holders for the GLib handles the adapter keeps.

#include <memory>
#include <utility>

#include <glib-object.h>

namespace lindvor::shell::gtk {

// Holds one reference to a GObject.
template <typename T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static GObjectRef adopt(T* object) { return GObjectRef(object); }
  // Adds a reference of its own (a "transfer none" result).
  static GObjectRef share(T* object) {
    if (object) g_object_ref(object);
    return GObjectRef(object);
  }
  GObjectRef(const GObjectRef& other) : GObjectRef(share(other.m_object)) {}
  GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectRef& operator=(GObjectRef other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~GObjectRef() {
    if (m_object) g_object_unref(m_object);
  }

  [[nodiscard]] T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  explicit GObjectRef(T* object) : m_object(object) {}
  T* m_object = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace lindvor::shell::gtk
