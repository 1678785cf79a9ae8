#pragma once
// COM helpers: the interface ids of the WebView2 interfaces (its header declares
// them as constants, not as ids GCC's __uuidof knows), texts handed over by COM
// calls, reference counting done once for every object of our own, and small
// callback objects.

#include <objbase.h>
#include <WebView2.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "shell/win32/unique_handles.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {

using Microsoft::WRL::ComPtr;

template <typename Interface>
const IID& iid_of();

#define LINDVOR_COM_IID(Interface) \
  template <>                      \
  inline const IID& iid_of<Interface>() { return IID_##Interface; }

LINDVOR_COM_IID(IUnknown)
LINDVOR_COM_IID(IStream)
LINDVOR_COM_IID(ICoreWebView2)
LINDVOR_COM_IID(ICoreWebView2_22)
LINDVOR_COM_IID(ICoreWebView2Controller4)
LINDVOR_COM_IID(ICoreWebView2Environment)
LINDVOR_COM_IID(ICoreWebView2Settings)
LINDVOR_COM_IID(ICoreWebView2Deferral)
LINDVOR_COM_IID(ICoreWebView2HttpHeadersCollectionIterator)
LINDVOR_COM_IID(ICoreWebView2HttpRequestHeaders)
LINDVOR_COM_IID(ICoreWebView2WebResourceRequest)
LINDVOR_COM_IID(ICoreWebView2WebResourceResponse)
LINDVOR_COM_IID(ICoreWebView2WebResourceRequestedEventArgs)
LINDVOR_COM_IID(ICoreWebView2WebResourceRequestedEventHandler)
LINDVOR_COM_IID(ICoreWebView2NavigationStartingEventArgs)
LINDVOR_COM_IID(ICoreWebView2NavigationStartingEventHandler)
LINDVOR_COM_IID(ICoreWebView2NewWindowRequestedEventArgs)
LINDVOR_COM_IID(ICoreWebView2NewWindowRequestedEventHandler)
LINDVOR_COM_IID(ICoreWebView2ScriptDialogOpeningEventArgs)
LINDVOR_COM_IID(ICoreWebView2ScriptDialogOpeningEventHandler)
LINDVOR_COM_IID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler)
LINDVOR_COM_IID(ICoreWebView2ExecuteScriptCompletedHandler)
LINDVOR_COM_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)
LINDVOR_COM_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler)

// The object behind `unknown` as `Interface`, or null when it is not one.
template <typename Interface>
[[nodiscard]] ComPtr<Interface> query(IUnknown* unknown) {
  ComPtr<Interface> result;
  if (unknown) unknown->QueryInterface(iid_of<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
  return result;
}

// A text that a COM call allocated and handed over, as UTF-8 (empty for none); freed here.
[[nodiscard]] inline std::string take_utf8(LPWSTR text) {
  const CoTaskMemText owned(text);
  return owned ? utf8_from_utf16(owned.get()) : std::string();
}

// The text a COM getter hands over, as UTF-8; empty when the getter fails.
template <typename Getter>
[[nodiscard]] std::string text_from(Getter&& get) {
  LPWSTR text = nullptr;
  const HRESULT result = get(&text);
  std::string taken = take_utf8(text);
  return SUCCEEDED(result) ? taken : std::string();
}

// IUnknown for an object of our own that implements `Interfaces`. Made with
// make_com_object; the last Release deletes it, on whichever thread that is.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      static_cast<void>((try_interface<Interfaces>(iid, out) || ...));
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  template <typename First, typename...>
  struct FirstOf {
    using Type = First;
  };
  using First = typename FirstOf<Interfaces...>::Type;

  template <typename Interface>
  bool try_interface(REFIID iid, void** out) {
    if (iid != iid_of<Interface>()) return false;
    *out = static_cast<Interface*>(this);
    return true;
  }

  std::atomic<ULONG> m_references{0};
};

template <typename Object, typename... Args>
[[nodiscard]] ComPtr<Object> make_com_object(Args&&... args) {
  return ComPtr<Object>(new Object(std::forward<Args>(args)...));
}

// A WebView2 handler interface whose one Invoke calls a function.
template <typename Interface, typename Invoke = decltype(&Interface::Invoke)>
class Callback;

template <typename Interface, typename... Args>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  explicit Callback(Function function) : m_function(std::move(function)) {}
  // Nothing may be thrown back into the runtime.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return m_function(args...);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "lindvor: %s\n", error.what());
      return E_FAIL;
    } catch (...) {
      std::fputs("lindvor: an unknown exception in a WebView2 callback\n", stderr);
      return E_FAIL;
    }
  }

 private:
  Function m_function;
};

template <typename Interface, typename Function>
[[nodiscard]] ComPtr<Interface> callback(Function&& function) {
  return make_com_object<Callback<Interface>>(typename Callback<Interface>::Function(std::forward<Function>(function)));
}

}  // namespace lindvor::shell::win32
