#include "shell/win32/page_requests.hpp"

#include <shlwapi.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "shell/core/bridge_call.hpp"
#include "shell/core/bridge_transport.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/win32/com.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

using Args = ICoreWebView2WebResourceRequestedEventArgs;

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 400:
      return L"Bad Request";
    case 403:
      return L"Forbidden";
    default:
      return L"Internal Server Error";
  }
}

// A note that cannot be made is left out: nothing here may throw.
void note(const char* what, HRESULT result) noexcept {
  try {
    std::fprintf(stderr, "lindvor: %s: %s\n", what, hresult_text(result).c_str());
  } catch (...) {
  }
}

HRESULT set_response(ICoreWebView2Environment* environment, Args* args, IStream* content, int status,
                     const wchar_t* headers) {
  ComPtr<ICoreWebView2WebResourceResponse> response;
  HRESULT result = environment->CreateWebResourceResponse(content, status, reason_phrase(status), headers,
                                                          response.GetAddressOf());
  if (SUCCEEDED(result)) result = args->put_Response(response.Get());
  return result;
}

HRESULT set_answer(ICoreWebView2Environment* environment, Args* args, int status, const std::string& content_type,
                   const Bytes& body) {
  ComPtr<IStream> content;
  if (!body.empty()) {
    // Takes a copy of the bytes.
    if (body.size() <= UINT_MAX) content.Attach(SHCreateMemStream(body.data(), static_cast<UINT>(body.size())));
    if (!content) return E_OUTOFMEMORY;
  }
  const std::wstring headers = utf16_from_utf8("Content-Type: " + content_type +
                                               "\r\nAccess-Control-Allow-Origin: " + std::string(page_origin));
  return set_response(environment, args, content.Get(), status, headers.c_str());
}

// Gives `args` its response, or an empty 500 where that cannot be made or set: a
// request of the page origin left without one goes on to the network, where any
// program listening on the loopback address would receive it. False when the
// runtime takes neither.
bool respond(ICoreWebView2Environment* environment, Args* args, int status, const std::string& content_type,
             const Bytes& body) noexcept {
  HRESULT result = E_OUTOFMEMORY;
  try {
    result = set_answer(environment, args, status, content_type, body);
  } catch (...) {
  }
  if (SUCCEEDED(result)) return true;
  note("cannot answer a request", result);
  // Made of constants only, so that it needs no memory of ours.
  result = set_response(environment, args, nullptr, 500, L"");
  if (SUCCEEDED(result)) return true;
  note("cannot refuse a request", result);
  return false;
}

// Completed without a response, a request goes on to the network; one the runtime
// takes no response for is therefore held uncompleted for as long as the process
// lives, and only waits.
void hold_for_ever(ComPtr<ICoreWebView2Deferral> deferral) { static_cast<void>(deferral.Detach()); }

// Answers `args` while its event is under way.
void answer_now(ICoreWebView2Environment* environment, Args* args, int status, const std::string& content_type,
                const Bytes& body) noexcept {
  if (respond(environment, args, status, content_type, body)) return;
  ComPtr<ICoreWebView2Deferral> deferral;
  if (const HRESULT result = args->GetDeferral(deferral.GetAddressOf()); FAILED(result)) {
    note("cannot keep an unanswered request off the network", result);
    return;
  }
  hold_for_ever(std::move(deferral));
}

void refuse_now(ICoreWebView2Environment* environment, Args* args) noexcept {
  answer_now(environment, args, 500, "text/plain", {});
}

// A request answered after its event has returned: completed once, on the main
// thread. One let go uncompleted fails, so that the page cannot wait on it for
// ever; its last holder is therefore always a task of the main thread.
class DeferredRequest {
 public:
  DeferredRequest(ComPtr<ICoreWebView2Environment> environment, ComPtr<Args> args)
      : m_environment(std::move(environment)), m_args(std::move(args)) {}
  DeferredRequest(const DeferredRequest&) = delete;
  DeferredRequest& operator=(const DeferredRequest&) = delete;
  ~DeferredRequest() {
    if (m_deferral) refuse(500);
  }

  // While the event is under way, and only after everything that may throw before
  // it: from here on the request is answered by this object alone.
  [[nodiscard]] HRESULT defer() { return m_args->GetDeferral(m_deferral.GetAddressOf()); }

  void complete(int status, const std::string& content_type, const Bytes& body) noexcept {
    if (!m_deferral) return;
    if (!respond(m_environment.Get(), m_args.Get(), status, content_type, body)) {
      hold_for_ever(std::move(m_deferral));
      return;
    }
    if (const HRESULT result = m_deferral->Complete(); FAILED(result)) note("cannot complete a request", result);
    m_deferral.Reset();
  }
  // Without a body, as a refusal carries none.
  void refuse(int status) noexcept { complete(status, "text/plain", {}); }

 private:
  ComPtr<ICoreWebView2Environment> m_environment;
  ComPtr<Args> m_args;
  ComPtr<ICoreWebView2Deferral> m_deferral;
};

std::map<std::string, std::string> request_headers(ICoreWebView2WebResourceRequest* request) {
  std::map<std::string, std::string> headers;
  ComPtr<ICoreWebView2HttpRequestHeaders> all;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> at;
  if (FAILED(request->get_Headers(all.GetAddressOf())) || FAILED(all->GetIterator(at.GetAddressOf()))) return headers;
  BOOL more = FALSE;
  for (at->get_HasCurrentHeader(&more); more; at->MoveNext(&more)) {
    LPWSTR name = nullptr;
    LPWSTR value = nullptr;
    if (FAILED(at->GetCurrentHeader(&name, &value))) break;
    add_request_header(headers, take_utf8(name), take_utf8(value));
  }
  return headers;
}

// A bridge call whose body is still coming in.
struct IncomingCall {
  std::shared_ptr<DeferredRequest> request;
  ComPtr<IStream> body_stream;
  std::string url;
  std::string page_url;
  std::map<std::string, std::string> headers;
  Bytes body;
  Router* router = nullptr;
  std::string key;
  const UiQueue* ui = nullptr;
};

// Key, origin and call are decided once the whole body has arrived.
void deliver(IncomingCall& call) {
  route_bridge_request(
      TransportRequest{call.url, call.page_url, std::move(call.headers), std::move(call.body)}, call.key,
      *call.router, [&ui = *call.ui](std::function<void()> task) { ui.post(std::move(task)); },
      [request = std::move(call.request)](std::variant<TransportResponse, Refusal> end) {
        if (const auto* answer = std::get_if<TransportResponse>(&end)) {
          request->complete(answer->status, answer->content_type, answer->body);
        } else {
          request->refuse(std::get<Refusal>(end) == Refusal::wrong_key ? 403 : 500);
        }
      });
}

constexpr std::size_t body_chunk = 256 * 1024;

// One chunk per turn of the message loop, so that a huge body never holds up the
// window; past the cap the call is refused whatever follows, so the rest is never read.
void read_body(std::shared_ptr<IncomingCall> call) {
  const std::size_t had = call->body.size();
  ULONG got = 0;
  if (call->body_stream) {
    call->body.resize(had + body_chunk);
    const HRESULT result = call->body_stream->Read(call->body.data() + had, static_cast<ULONG>(body_chunk), &got);
    call->body.resize(had + got);
    if (FAILED(result)) {
      note("cannot read a bridge call", result);
      call->request->refuse(500);
      return;
    }
  }
  if (got == 0 || call->body.size() > max_invoke_body) {
    deliver(*call);
    return;
  }
  const UiQueue& ui = *call->ui;
  ui.post([call = std::move(call)]() mutable { read_body(std::move(call)); });
}

}  // namespace

HRESULT PageRequests::attach(ICoreWebView2* view, ICoreWebView2Environment* environment) {
  m_environment = environment;
  const std::wstring filter = utf16_from_utf8(std::string(page_origin) + "/*");
  // Where the runtime can, requests from workers are taken too, not only those of documents.
  HRESULT result = S_OK;
  if (const auto every_source = query<ICoreWebView2_22>(view)) {
    result = every_source->AddWebResourceRequestedFilterWithRequestSourceKinds(
        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  } else {
    result = view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
  if (FAILED(result)) return result;
  EventRegistrationToken token{};
  return view->add_WebResourceRequested(callback<ICoreWebView2WebResourceRequestedEventHandler>(
                                            [this](ICoreWebView2* sender, Args* args) {
                                              handle(sender, args);
                                              return S_OK;
                                            })
                                            .Get(),
                                        &token);
}

void PageRequests::handle(ICoreWebView2* view, Args* args) {
  std::shared_ptr<IncomingCall> call;
  // Until the deferral is taken, whatever goes wrong is answered here, at once.
  try {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (const HRESULT result = args->get_Request(request.GetAddressOf()); FAILED(result)) {
      note("cannot read a request", result);
      return refuse_now(m_environment.Get(), args);
    }
    const std::string url = text_from([&](LPWSTR* text) { return request->get_Uri(text); });
    if (text_from([&](LPWSTR* text) { return request->get_Method(text); }) != "POST") {
      const PageResponse page = serve_page(m_files, url);
      return answer_now(m_environment.Get(), args, page.status, page.content_type, page.body);
    }

    call = std::make_shared<IncomingCall>();
    // The URL of the page that made the call, not of the call itself.
    call->page_url = text_from([&](LPWSTR* text) { return view->get_Source(text); });
    call->url = url;
    call->headers = request_headers(request.Get());
    // No stream: a call without a body.
    static_cast<void>(request->get_Content(call->body_stream.GetAddressOf()));
    call->router = &m_router;
    call->key = m_key;
    call->ui = &m_ui;
    call->request = std::make_shared<DeferredRequest>(m_environment, args);
    if (const HRESULT result = call->request->defer(); FAILED(result)) {
      note("cannot hold a bridge call", result);
      return refuse_now(m_environment.Get(), args);
    }
  } catch (...) {
    std::fputs("lindvor: a request broke off before it was held\n", stderr);
    return refuse_now(m_environment.Get(), args);
  }
  read_body(std::move(call));
}

}  // namespace lindvor::shell::win32
