#pragma once
// Small fakes of the WebView2 interfaces the adapter calls. What the adapter calls
// behaves and is recorded; everything else answers E_NOTIMPL.

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/win32/com.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::test {

using shell::win32::ComObject;
using shell::win32::ComPtr;
using shell::win32::make_com_object;

// A method the adapter never calls.
#define LINDVOR_UNUSED_METHOD(signature) \
  HRESULT STDMETHODCALLTYPE signature override { return E_NOTIMPL; }

// A text handed out as COM does: the receiver frees it with CoTaskMemFree.
inline LPWSTR co_task_text(const std::wstring& text) {
  // The size counts the terminating NUL, which is copied from c_str, so an empty text still gives
  // a one-character buffer holding only the terminator.
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Reads from the stream's current position to its end, appending only the bytes each Read reports;
// a null stream gives an empty string.
inline std::string read_all(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  char chunk[4096];
  // Stops on a failed Read or on one that returns nothing, e.g. a 5000-byte stream is read as
  // 4096, then 904, then 0.
  for (ULONG got = 0; SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0;) bytes.append(chunk, got);
  return bytes;
}

// SHCreateMemStream copies the bytes into a new stream positioned at its start, so the view passed
// in need not outlive it; Attach is handed the reference that call returns.
inline ComPtr<IStream> memory_stream(std::string_view bytes) {
  ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  return stream;
}

// Counts Complete calls and notes the thread of the last one, so a test can check that a deferral
// was completed once and on which thread.
class FakeDeferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completions;
    completed_on = GetCurrentThreadId();
    return S_OK;
  }
  int completions = 0;
  DWORD completed_on = 0;
};

// Walks the headers by index: m_at starts on the first header and reading past the end fails with
// E_INVALIDARG without writing either output.
class FakeHeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit FakeHeaderIterator(std::vector<std::pair<std::wstring, std::wstring>> headers)
      : m_headers(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (m_at >= m_headers.size()) return E_INVALIDARG;
    *name = co_task_text(m_headers[m_at].first);
    *value = co_task_text(m_headers[m_at].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = m_at < m_headers.size();
    return S_OK;
  }
  // Reports whether a header is current after the step, e.g. with two headers it answers TRUE,
  // then FALSE, then FALSE again, with m_at stopping at 2.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    if (m_at < m_headers.size()) ++m_at;
    *has = m_at < m_headers.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> m_headers;
  std::size_t m_at = 0;
};

// Headers in the order and letter case the request gives them; a name may repeat.
class FakeRequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeRequestHeaders(std::vector<std::pair<std::wstring, std::wstring>> headers)
      : m_headers(std::move(headers)) {}
  // Each call gives a new iterator built from m_headers and starting at the first header, so
  // iterating twice sees the same headers.
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override {
    *iterator = make_com_object<FakeHeaderIterator>(m_headers).Detach();
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(GetHeader(LPCWSTR, LPWSTR*))
  LINDVOR_UNUSED_METHOD(GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**))
  LINDVOR_UNUSED_METHOD(Contains(LPCWSTR, BOOL*))
  LINDVOR_UNUSED_METHOD(SetHeader(LPCWSTR, LPCWSTR))
  LINDVOR_UNUSED_METHOD(RemoveHeader(LPCWSTR))

 private:
  std::vector<std::pair<std::wstring, std::wstring>> m_headers;
};

// A request with a fixed method, URI, headers and body; the headers object is made once in the
// constructor and the same one is returned by each get_Headers call.
class FakeRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  FakeRequest(std::wstring method, std::wstring uri, std::vector<std::pair<std::wstring, std::wstring>> headers,
              ComPtr<IStream> content)
      : m_method(std::move(method)),
        m_uri(std::move(uri)),
        m_headers(make_com_object<FakeRequestHeaders>(std::move(headers))),
        m_content(std::move(content)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    // Only get_Uri checks breaks_off; the other getters keep answering normally.
    if (breaks_off) throw std::bad_alloc();
    *uri = co_task_text(m_uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_task_text(m_method);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = ComPtr<IStream>(m_content).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = ComPtr<FakeRequestHeaders>(m_headers).Detach();
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(put_Uri(LPCWSTR))
  LINDVOR_UNUSED_METHOD(put_Method(LPCWSTR))
  LINDVOR_UNUSED_METHOD(put_Content(IStream*))

  // Reading it throws, as the adapter's own code may while it takes a request.
  bool breaks_off = false;

 private:
  std::wstring m_method;
  std::wstring m_uri;
  ComPtr<FakeRequestHeaders> m_headers;
  ComPtr<IStream> m_content;
};

// What CreateWebResourceResponse was given; the test reads it back.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  // Reads the body stream whole at creation, so the content stays available as bytes after the
  // adapter lets the stream go; a null stream gives empty content.
  FakeResponse(IStream* content_stream, int status_code, std::wstring reason_phrase, std::wstring header_text)
      : content(read_all(content_stream)),
        status(status_code),
        reason(std::move(reason_phrase)),
        headers(std::move(header_text)) {}
  LINDVOR_UNUSED_METHOD(get_Content(IStream**))
  LINDVOR_UNUSED_METHOD(put_Content(IStream*))
  LINDVOR_UNUSED_METHOD(get_Headers(ICoreWebView2HttpResponseHeaders**))
  LINDVOR_UNUSED_METHOD(get_StatusCode(int*))
  LINDVOR_UNUSED_METHOD(put_StatusCode(int))
  LINDVOR_UNUSED_METHOD(get_ReasonPhrase(LPWSTR*))
  LINDVOR_UNUSED_METHOD(put_ReasonPhrase(LPCWSTR))

  std::string content;
  int status;
  std::wstring reason;
  std::wstring headers;  // as given: "Name: value" lines joined by CR LF
};

// Only creates responses. Each call is counted, and while refused_creations is above zero the call
// uses up one refusal and fails with E_OUTOFMEMORY without writing *response.
class FakeEnvironment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override {
    ++creations;
    // E.g. with refused_creations at 1, the first call fails and leaves creations at 1, and the
    // second makes a FakeResponse and leaves it at 2.
    if (refused_creations > 0) {
      --refused_creations;
      return E_OUTOFMEMORY;
    }
    *response = make_com_object<FakeResponse>(content, status, reason, headers).Detach();
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*))
  LINDVOR_UNUSED_METHOD(get_BrowserVersionString(LPWSTR*))
  LINDVOR_UNUSED_METHOD(add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                       EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_NewBrowserVersionAvailable(EventRegistrationToken))

  int creations = 0;          // responses asked for, made or not
  int refused_creations = 0;  // how many of the next ones fail
};

// Event arguments for one request: it hands out the one FakeRequest, and records the response and
// deferral the adapter takes or gives back in public fields.
class FakeResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit FakeResourceRequestedArgs(ComPtr<FakeRequest> request) : m_request(std::move(request)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    // On failure *request is left unwritten.
    if (FAILED(request_result)) return request_result;
    *request = ComPtr<FakeRequest>(m_request).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* given) override {
    if (refused_responses > 0) {
      --refused_responses;
      // A refused response is not stored, so response keeps its earlier value, which is null if no
      // earlier call succeeded.
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    // Kept as a FakeResponse, the type FakeEnvironment makes, so the test can read status, reason,
    // headers and content back.
    response = static_cast<FakeResponse*>(given);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** taken) override {
    if (FAILED(deferral_result)) return deferral_result;
    // The deferral is made on the first request and the same one is handed out afterwards, so its
    // completion count adds up the calls of every taker.
    if (!deferral) deferral = make_com_object<FakeDeferral>();
    *taken = ComPtr<FakeDeferral>(deferral).Detach();
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(get_Response(ICoreWebView2WebResourceResponse**))
  LINDVOR_UNUSED_METHOD(get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT*))

  ComPtr<FakeResponse> response;
  ComPtr<FakeDeferral> deferral;  // made when the adapter takes it
  // Failures of the runtime: get_Request and GetDeferral fail with these, and so many
  // of the next put_Response calls fail.
  HRESULT request_result = S_OK;
  HRESULT deferral_result = S_OK;
  int refused_responses = 0;

 private:
  ComPtr<FakeRequest> m_request;
};

// Holds the target URI and records the last value given to put_Cancel, which stays FALSE until the
// adapter calls it.
class FakeNavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit FakeNavigationStartingArgs(std::wstring uri) : m_uri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_text(m_uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(get_IsUserInitiated(BOOL*))
  LINDVOR_UNUSED_METHOD(get_IsRedirected(BOOL*))
  LINDVOR_UNUSED_METHOD(get_RequestHeaders(ICoreWebView2HttpRequestHeaders**))
  LINDVOR_UNUSED_METHOD(get_Cancel(BOOL*))
  LINDVOR_UNUSED_METHOD(get_NavigationId(UINT64*))

  BOOL cancel = FALSE;

 private:
  std::wstring m_uri;
};

// Records whether the adapter marked the request handled and which view, if any, it set as the new
// window.
class FakeNewWindowRequestedArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    new_window = view;
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(get_Uri(LPWSTR*))
  LINDVOR_UNUSED_METHOD(get_NewWindow(ICoreWebView2**))
  LINDVOR_UNUSED_METHOD(get_Handled(BOOL*))
  LINDVOR_UNUSED_METHOD(get_IsUserInitiated(BOOL*))
  LINDVOR_UNUSED_METHOD(GetDeferral(ICoreWebView2Deferral**))
  LINDVOR_UNUSED_METHOD(get_WindowFeatures(ICoreWebView2WindowFeatures**))

  BOOL handled = FALSE;
  ComPtr<ICoreWebView2> new_window;
};

// Gives the dialog kind and message and counts Accept calls; like FakeResourceRequestedArgs, it
// makes one deferral on first request and hands out that same one afterwards.
class FakeScriptDialogArgs final : public ComObject<ICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  FakeScriptDialogArgs(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message)
      : m_kind(kind), m_message(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) override {
    *kind = m_kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) override {
    *message = co_task_text(m_message);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Accept() override {
    ++accepted;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** taken) override {
    if (!deferral) deferral = make_com_object<FakeDeferral>();
    *taken = ComPtr<FakeDeferral>(deferral).Detach();
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(get_Uri(LPWSTR*))
  LINDVOR_UNUSED_METHOD(get_DefaultText(LPWSTR*))
  LINDVOR_UNUSED_METHOD(get_ResultText(LPWSTR*))
  LINDVOR_UNUSED_METHOD(put_ResultText(LPCWSTR))

  int accepted = 0;
  ComPtr<FakeDeferral> deferral;

 private:
  COREWEBVIEW2_SCRIPT_DIALOG_KIND m_kind;
  std::wstring m_message;
};

// Records only the three settings the adapter writes.
class FakeSettings final : public ComObject<ICoreWebView2Settings> {
 public:
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override {
    default_script_dialogs = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override {
    zoom_control = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    dev_tools = value;
    return S_OK;
  }
  LINDVOR_UNUSED_METHOD(get_IsScriptEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(put_IsScriptEnabled(BOOL))
  LINDVOR_UNUSED_METHOD(get_IsWebMessageEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(put_IsWebMessageEnabled(BOOL))
  LINDVOR_UNUSED_METHOD(get_AreDefaultScriptDialogsEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(get_IsStatusBarEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(put_IsStatusBarEnabled(BOOL))
  LINDVOR_UNUSED_METHOD(get_AreDevToolsEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(get_AreDefaultContextMenusEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(put_AreDefaultContextMenusEnabled(BOOL))
  LINDVOR_UNUSED_METHOD(get_AreHostObjectsAllowed(BOOL*))
  LINDVOR_UNUSED_METHOD(put_AreHostObjectsAllowed(BOOL))
  LINDVOR_UNUSED_METHOD(get_IsZoomControlEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(get_IsBuiltInErrorPageEnabled(BOOL*))
  LINDVOR_UNUSED_METHOD(put_IsBuiltInErrorPageEnabled(BOOL))

  // Unset until the adapter sets them; the runtime's own defaults are all TRUE.
  std::optional<BOOL> default_script_dialogs;
  std::optional<BOOL> zoom_control;
  std::optional<BOOL> dev_tools;
};

// The view's registrations, kept so that the test can raise the events.
class FakeWebView final : public ComObject<ICoreWebView2> {
 public:
  // The page defaults to empty. get_Source returns it, while Navigate only records the URI and
  // never changes source.
  explicit FakeWebView(std::wstring page = L"") : source(std::move(page)) {}

  // Each call hands out the same FakeSettings, so what the adapter set can be read through the
  // settings field.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** given) override {
    *given = ComPtr<FakeSettings>(settings).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = co_task_text(source);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigated.emplace_back(uri);
    return S_OK;
  }
  // Each add_ method registers through keep in its own list; the remove_ methods do nothing, so
  // registrations stay for the life of the view.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return keep(navigation_starting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return keep(frame_navigation_starting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return keep(script_dialog_opening, handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return keep(new_window_requested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return keep(web_resource_requested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    // Records each filter with its context in call order, repeats included.
    filters.emplace_back(uri, context);
    return S_OK;
  }
  // The completion handler waits for the test (complete_scripts).
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    // The script is recorded at once, and its handler is held until the test calls
    // complete_scripts, so a test can observe the adapter between asking and hearing back.
    scripts.emplace_back(script);
    script_handlers.emplace_back(handler);
    return S_OK;
  }
  void complete_scripts(HRESULT result) {
    // std::exchange empties the list before any handler runs, so a handler that adds another
    // script is kept for the next round and not invoked now. Each handler gets the same result and
    // the id script-id.
    for (const auto& handler : std::exchange(script_handlers, {})) handler->Invoke(result, L"script-id");
  }
  // The completion handler waits for the test (complete_executions).
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    executed.emplace_back(script);
    execution_handlers.emplace_back(handler);
    return S_OK;
  }
  void complete_executions(HRESULT result) {
    // Follows the same pattern as complete_scripts: each pending execution gets the result and the
    // JSON text null, as for a script that returned nothing.
    for (const auto& handler : std::exchange(execution_handlers, {})) handler->Invoke(result, L"null");
  }

  LINDVOR_UNUSED_METHOD(NavigateToString(LPCWSTR))
  LINDVOR_UNUSED_METHOD(remove_NavigationStarting(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_ContentLoading(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_SourceChanged(ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_SourceChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_HistoryChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_NavigationCompleted(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(remove_FrameNavigationStarting(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_FrameNavigationCompleted(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(remove_ScriptDialogOpening(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_PermissionRequested(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_ProcessFailed(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(RemoveScriptToExecuteOnDocumentCreated(LPCWSTR))
  LINDVOR_UNUSED_METHOD(CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*, ICoreWebView2CapturePreviewCompletedHandler*))
  LINDVOR_UNUSED_METHOD(Reload())
  LINDVOR_UNUSED_METHOD(PostWebMessageAsJson(LPCWSTR))
  LINDVOR_UNUSED_METHOD(PostWebMessageAsString(LPCWSTR))
  LINDVOR_UNUSED_METHOD(add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_WebMessageReceived(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*))
  LINDVOR_UNUSED_METHOD(get_BrowserProcessId(UINT32*))
  LINDVOR_UNUSED_METHOD(get_CanGoBack(BOOL*))
  LINDVOR_UNUSED_METHOD(get_CanGoForward(BOOL*))
  LINDVOR_UNUSED_METHOD(GoBack())
  LINDVOR_UNUSED_METHOD(GoForward())
  LINDVOR_UNUSED_METHOD(GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**))
  LINDVOR_UNUSED_METHOD(Stop())
  LINDVOR_UNUSED_METHOD(remove_NewWindowRequested(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_DocumentTitleChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(get_DocumentTitle(LPWSTR*))
  LINDVOR_UNUSED_METHOD(AddHostObjectToScript(LPCWSTR, VARIANT*))
  LINDVOR_UNUSED_METHOD(RemoveHostObjectFromScript(LPCWSTR))
  LINDVOR_UNUSED_METHOD(OpenDevToolsWindow())
  LINDVOR_UNUSED_METHOD(add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_ContainsFullScreenElementChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(get_ContainsFullScreenElement(BOOL*))
  LINDVOR_UNUSED_METHOD(remove_WebResourceRequested(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(RemoveWebResourceRequestedFilter(const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT))
  LINDVOR_UNUSED_METHOD(add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_WindowCloseRequested(EventRegistrationToken))

  std::wstring source;  // the URL of the page in the view
  // One settings object serves the view for its whole life.
  ComPtr<FakeSettings> settings = make_com_object<FakeSettings>();
  // Each URI passed to Navigate, in call order.
  std::vector<std::wstring> navigated;
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters;
  // scripts keeps every script ever added, while script_handlers holds only the ones not yet
  // completed; executed and execution_handlers pair up the same way.
  std::vector<std::wstring> scripts;
  std::vector<ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>> script_handlers;
  std::vector<std::wstring> executed;
  std::vector<ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> execution_handlers;
  // The handlers for each event, in the order they were added; a test raises an event by calling
  // Invoke on them with a fake args object.
  std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> navigation_starting;
  std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> frame_navigation_starting;
  std::vector<ComPtr<ICoreWebView2ScriptDialogOpeningEventHandler>> script_dialog_opening;
  std::vector<ComPtr<ICoreWebView2NewWindowRequestedEventHandler>> new_window_requested;
  std::vector<ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> web_resource_requested;

 private:
  template <typename Handler>
  HRESULT keep(std::vector<ComPtr<Handler>>& list, Handler* handler, EventRegistrationToken* token) {
    list.emplace_back(handler);
    // The token is the list's size after adding, so the first registration in each list gets 1 and
    // the second gets 2; tokens repeat across lists.
    token->value = static_cast<std::int64_t>(list.size());
    return S_OK;
  }
};

// Records visibility, bounds, the number of closes and the external-drop setting; MoveFocus and
// NotifyParentWindowPositionChanged succeed without recording anything.
class FakeController final : public ComObject<ICoreWebView2Controller4> {
 public:
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    visible = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    ++closes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    external_drop = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** given) override {
    *given = ComPtr<ICoreWebView2>(view).Detach();
    // With view unset the call returns E_NOINTERFACE, which lets a test drive the adapter's path
    // for a controller that yields no view.
    return view ? S_OK : E_NOINTERFACE;
  }
  LINDVOR_UNUSED_METHOD(get_IsVisible(BOOL*))
  LINDVOR_UNUSED_METHOD(get_Bounds(RECT*))
  LINDVOR_UNUSED_METHOD(get_ZoomFactor(double*))
  LINDVOR_UNUSED_METHOD(put_ZoomFactor(double))
  LINDVOR_UNUSED_METHOD(add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_ZoomFactorChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(SetBoundsAndZoomFactor(RECT, double))
  LINDVOR_UNUSED_METHOD(add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_MoveFocusRequested(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_GotFocus(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_LostFocus(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_AcceleratorKeyPressed(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(get_ParentWindow(HWND*))
  LINDVOR_UNUSED_METHOD(put_ParentWindow(HWND))
  LINDVOR_UNUSED_METHOD(get_DefaultBackgroundColor(COREWEBVIEW2_COLOR*))
  LINDVOR_UNUSED_METHOD(put_DefaultBackgroundColor(COREWEBVIEW2_COLOR))
  LINDVOR_UNUSED_METHOD(get_RasterizationScale(double*))
  LINDVOR_UNUSED_METHOD(put_RasterizationScale(double))
  LINDVOR_UNUSED_METHOD(get_ShouldDetectMonitorScaleChanges(BOOL*))
  LINDVOR_UNUSED_METHOD(put_ShouldDetectMonitorScaleChanges(BOOL))
  LINDVOR_UNUSED_METHOD(add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler*, EventRegistrationToken*))
  LINDVOR_UNUSED_METHOD(remove_RasterizationScaleChanged(EventRegistrationToken))
  LINDVOR_UNUSED_METHOD(get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE*))
  LINDVOR_UNUSED_METHOD(put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE))
  LINDVOR_UNUSED_METHOD(get_AllowExternalDrop(BOOL*))

  BOOL visible = FALSE;
  RECT bounds{};
  // The start tests expect exactly one close after a web view was made, and none when its creation
  // failed.
  int closes = 0;
  // Unset until the adapter calls put_AllowExternalDrop.
  std::optional<BOOL> external_drop;
  ComPtr<ICoreWebView2> view;  // none: the controller hands out no view
};

}  // namespace lindvor::test
