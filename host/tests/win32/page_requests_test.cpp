/*
 * Drives PageRequests against fake WebView2 objects. It filters every request of the page origin
 * and answers page files at once. POSTs under /__lindvor/invoke/ go through the Router and are
 * answered later through a deferral completed on the UI thread. The fixture wires a PageFixture
 * table, a Router whose own-command hook forwards to the replaceable `own`, and a UiQueue;
 * answered() pumps this thread's messages until the deferral completes. The cases cover the launch
 * key, origin checks, body size and read failures, dropped calls, and what is sent when making or
 * setting a response fails.
 */
#include "shell/win32/page_requests.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "config/build_app_context.hpp"
#include "message_pump.hpp"
#include "shell/core/bridge_transport.hpp"
#include "shell/core/router.hpp"
#include "support/page_fixture.hpp"
#include "support/page_origin_urls.hpp"
#include "webview2_fakes.hpp"

namespace lindvor::shell::win32 {
namespace {

using test::FakeEnvironment;
using test::FakeRequest;
using test::FakeResourceRequestedArgs;
using test::FakeWebView;
using Headers = std::vector<std::pair<std::wstring, std::wstring>>;

// The two page files the fixture serves: the entry document and one script asset.
const std::string index_html = "<!DOCTYPE html>\n<html><body><div id=\"app\"></div></body></html>\n";
const std::string script = "console.log('lindvor');\n";
const std::map<std::string, std::string> page_files{{"/index.html", index_html}, {"/assets/index-AbC1.js", script}};
// The launch key is 64 characters; the key tests use 64 'x' and 65 'k' to show that both a wrong
// value and a wrong length are refused.
const std::string key(64, 'k');

std::wstring wide(const std::string& text) { return utf16_from_utf8(text); }

// The exact header block every answer carries: content type, then the page origin as the only
// allowed origin, joined by CRLF with no trailing CRLF.
std::wstring response_headers(const std::string& content_type) {
  return wide("Content-Type: " + content_type + "\r\nAccess-Control-Allow-Origin: " + std::string(page_origin));
}

// Selects how BracketStream::Read behaves: hand out bytes, return a read fault, or throw.
enum class Reads { brackets, fail, throw_ };

// Hands out as many '[' as it was made with, counting them; or fails every read,
// or breaks off with an exception.
class BracketStream final : public ComObject<IStream> {
 public:
  // `size` is the total number of bytes the stream will ever hand out; reads stop yielding bytes
  // once it is used up.
  BracketStream(std::size_t size, Reads reads) : m_left(size), m_reads(reads) {}
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* got) override {
    // Fails before touching the buffer, so nothing is counted in handed_out.
    if (m_reads == Reads::fail) return STG_E_READFAULT;
    if (m_reads == Reads::throw_) throw std::runtime_error("broken off");
    // Clamps the read to what is left; for example, a 256 KiB request with 100 bytes left hands
    // out 100.
    const ULONG count = static_cast<ULONG>(std::min<std::size_t>(size, m_left));
    std::memset(into, '[', count);
    m_left -= count;
    handed_out += count;
    if (got) *got = count;
    // Following the IStream convention, S_FALSE marks a short read, which is how the reader sees
    // the end of the body.
    return count < size ? S_FALSE : S_OK;
  }
  LINDVOR_UNUSED_METHOD(Write(const void*, ULONG, ULONG*))
  LINDVOR_UNUSED_METHOD(Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*))
  LINDVOR_UNUSED_METHOD(SetSize(ULARGE_INTEGER))
  LINDVOR_UNUSED_METHOD(CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*))
  LINDVOR_UNUSED_METHOD(Commit(DWORD))
  LINDVOR_UNUSED_METHOD(Revert())
  LINDVOR_UNUSED_METHOD(LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD))
  LINDVOR_UNUSED_METHOD(UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD))
  LINDVOR_UNUSED_METHOD(Stat(STATSTG*, DWORD))
  LINDVOR_UNUSED_METHOD(Clone(IStream**))

  std::size_t handed_out = 0;

 private:
  // Bytes still to hand out; it only goes down.
  std::size_t m_left;
  Reads m_reads;
};

// The page origin's requests of one web view, as the UI thread (the test's) sees
// them; the program's own commands reach `own`.
class page_requests : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in this list's order. table, router and ui exist
  // before requests, and the router's lambda only reads `own` when a call arrives, after `own` has
  // been set up.
  page_requests()
      : context(config::build_app_context(PageFileTable{})),
        router(context.access, {}, [this](InvokeCall& call) { return own(call); }),
        requests(table, router, key, ui) {
    // attach runs in the body because view and environment are declared after requests and are
    // only built by this point.
    EXPECT_EQ(requests.attach(view.Get(), environment.Get()), S_OK);
  }
  // Worker threads started by an `own` hook must be joined before the fixture dies; destroying a
  // joinable std::thread terminates the program.
  ~page_requests() override {
    for (auto& thread : answering) thread.join();
  }

  // Builds a FakeRequest from plain arguments and sends it as the view would.
  ComPtr<FakeResourceRequestedArgs> send(const std::wstring& method, const std::string& url, Headers headers = {},
                                         ComPtr<IStream> body = nullptr) {
    return send(make_com_object<FakeRequest>(method, wide(url), std::move(headers), std::move(body)));
  }

  ComPtr<FakeResourceRequestedArgs> send(ComPtr<FakeRequest> request,
                                         const std::function<void(FakeResourceRequestedArgs&)>& prepare = {}) {
    // prepare runs before the handlers so a test can plant failures in the args the handler will
    // read.
    auto args = make_com_object<FakeResourceRequestedArgs>(std::move(request));
    if (prepare) prepare(*args.Get());
    // The handler is invoked directly and its HRESULT is ignored here; outcomes are read from args
    // afterwards.
    for (const auto& handler : view->web_resource_requested) handler->Invoke(view.Get(), args.Get());
    return args;
  }

  // Bridge calls are POSTs to /__lindvor/invoke/<command> with the JSON as the body stream.
  ComPtr<FakeResourceRequestedArgs> call(const std::string& command, const std::string& json, Headers headers) {
    return send(L"POST", test::page_url("/__lindvor/invoke/" + command), std::move(headers),
                test::memory_stream(json));
  }

  // Answered: the deferral completed on this thread, the response in place.
  bool answered(const ComPtr<FakeResourceRequestedArgs>& args) {
    // The deferral stays null until the handler takes one, so both must hold. Pumping lets the
    // UiQueue's posted work run on this thread.
    const bool done = test::pump_until([&] { return args->deferral && args->deferral->completions > 0; });
    EXPECT_TRUE(done) << "no answer";
    if (!done) return false;
    // Exactly one completion: a second would mean the answer was sent twice.
    EXPECT_EQ(args->deferral->completions, 1);
    // The completion must happen on the test thread, which stands in for the UI thread, even when
    // the answer came from a worker.
    EXPECT_EQ(args->deferral->completed_on, GetCurrentThreadId());
    EXPECT_TRUE(args->response);
    return args->response != nullptr;
  }

  test::PageFixture pages{page_files};
  PageFileTable table = pages.table();
  AppContext context;
  Router router;
  UiQueue ui;
  PageRequests requests;
  // The view's source is the page the calls come from; the origin test overwrites it per case.
  ComPtr<FakeWebView> view = make_com_object<FakeWebView>(wide(test::page_url("/")));
  ComPtr<FakeEnvironment> environment = make_com_object<FakeEnvironment>();
  // By default the hook declines every command, so calls reach no program code.
  std::function<bool(InvokeCall&)> own = [](InvokeCall&) { return false; };
  std::vector<InvokeRequest> own_calls;
  // Threads started by hooks; the destructor joins them.
  std::vector<std::thread> answering;
};

// attach must register exactly one filter, covering the whole page origin for every resource
// context, and one resource handler.
TEST_F(page_requests, filter_takes_every_request_of_the_page_origin) {
  ASSERT_EQ(view->filters.size(), 1U);
  EXPECT_EQ(view->filters[0].first, wide(std::string(page_origin) + "/*"));
  EXPECT_EQ(view->filters[0].second, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  EXPECT_EQ(view->web_resource_requested.size(), 1U);
}

// Page files are answered synchronously with no deferral. The query string is ignored for lookup,
// and an unknown path such as /missing.svg gets the entry document's body but the type of its own
// extension. HEAD gets the same content as GET.
TEST_F(page_requests, page_file_is_answered_at_once_with_status_headers_and_body) {
  struct Case {
    std::wstring method;
    std::string path;
    std::string body;
    std::string type;
  };
  for (const auto& [method, path, body, type] :
       std::vector<Case>{{L"GET", "/", index_html, "text/html"},
                         {L"GET", "/assets/index-AbC1.js?v=1", script, "text/javascript"},
                         {L"GET", "/missing.svg", index_html, "image/svg+xml"},
                         {L"HEAD", "/index.html", index_html, "text/html"}}) {
    const auto args = send(method, test::page_url(path));
    ASSERT_TRUE(args->response) << path;
    EXPECT_FALSE(args->deferral) << path;
    EXPECT_EQ(args->response->status, 200) << path;
    EXPECT_EQ(args->response->reason, L"OK") << path;
    EXPECT_EQ(args->response->headers, response_headers(type)) << path;
    EXPECT_EQ(args->response->content, body) << path;
  }
}

// Builds its own objects instead of using the fixture, so the page table comes from this
// two-argument PageFixture and the Router has no own-command hook.
TEST(page_requests_without_a_page, missing_entry_document_answers_500_with_the_text) {
  const test::PageFixture pages({{"/index.html", index_html}}, {"/index.html"});
  const AppContext context = config::build_app_context(PageFileTable{});
  Router router(context.access, {}, nullptr);
  const UiQueue ui;
  const PageFileTable table = pages.table();
  PageRequests requests(table, router, key, ui);
  const auto view = make_com_object<FakeWebView>();
  const auto environment = make_com_object<FakeEnvironment>();
  ASSERT_EQ(requests.attach(view.Get(), environment.Get()), S_OK);
  const auto args = make_com_object<FakeResourceRequestedArgs>(
      make_com_object<FakeRequest>(L"GET", wide(test::page_url("/a/")), Headers{}, nullptr));
  // The lone resource handler is invoked directly; the 500 arrives synchronously, with no pumping.
  view->web_resource_requested[0]->Invoke(view.Get(), args.Get());
  ASSERT_TRUE(args->response);
  EXPECT_EQ(args->response->status, 500);
  EXPECT_EQ(args->response->reason, L"Internal Server Error");
  EXPECT_EQ(args->response->headers, response_headers("text/plain"));
  // The error text names the requested path without its slashes: "/a/" becomes "a".
  EXPECT_EQ(args->response->content, "asset not found: a");
}

// The hook records the request and answers from a worker thread. answered() then proves the
// response still completes on this thread.
TEST_F(page_requests, bridge_call_is_routed_and_answered_through_the_deferral_on_the_ui_thread) {
  own = [this](InvokeCall& call) {
    own_calls.push_back(call.request);
    answering.emplace_back([respond = std::move(call.respond)] { respond(nlohmann::json("from a worker")); });
    return true;
  };
  const auto args = call("fetch_ics", R"({"url":"http://127.0.0.1:9/"})",
                         {{L"Content-Type", L"application/json"},
                          {L"Lindvor-Invoke-Key", wide(key)},
                          {L"Origin", wide(std::string(page_origin))},
                          {L"X-Extra", L"a"},
                          {L"x-extra", L"b"}});
  // The call waits for its body, its answer for the UI thread: nothing is answered yet.
  ASSERT_TRUE(args->deferral);
  // Nothing is set and nothing completed until the body is read and the answer is carried back.
  EXPECT_FALSE(args->response);
  EXPECT_EQ(args->deferral->completions, 0);
  ASSERT_TRUE(answered(args));

  ASSERT_EQ(own_calls.size(), 1U);
  EXPECT_EQ(own_calls[0].command, "fetch_ics");
  // A call from the page origin is classed as a local origin.
  EXPECT_EQ(own_calls[0].origin.kind, OriginKind::local);
  EXPECT_EQ(std::get<nlohmann::json>(own_calls[0].body), (nlohmann::json{{"url", "http://127.0.0.1:9/"}}));
  // Headers reach the command lower-cased. The two X-Extra spellings merge into "a, b", and
  // content-type and the invoke key are not passed on, while origin is.
  EXPECT_EQ(own_calls[0].headers,
            (std::map<std::string, std::string>{{"origin", std::string(page_origin)}, {"x-extra", "a, b"}}));
  EXPECT_EQ(args->response->status, 200);
  EXPECT_EQ(args->response->headers, response_headers("application/json"));
  EXPECT_EQ(args->response->content, "\"from a worker\"");
}

// An octet-stream body reaches the command as Bytes rather than JSON. The reversed Bytes answer
// goes back with the octet-stream type; lower-case header names are accepted.
TEST_F(page_requests, bytes_go_both_ways) {
  own = [](InvokeCall& call) {
    const auto& bytes = std::get<Bytes>(call.request.body);
    call.respond(Bytes(bytes.rbegin(), bytes.rend()));
    return true;
  };
  const auto args = call("echo", std::string("\x00\xFF\x01", 3),
                         {{L"content-type", L"application/octet-stream"}, {L"lindvor-invoke-key", wide(key)}});
  ASSERT_TRUE(answered(args));
  EXPECT_EQ(args->response->headers, response_headers("application/octet-stream"));
  EXPECT_EQ(args->response->content, std::string("\x01\xFF\x00", 3));
}

// Each case changes either the view's source or the Origin header. All three end in the router's
// 400 ACL refusal, and `own` is never reached.
TEST_F(page_requests, call_from_another_origin_is_refused_by_the_permission_check) {
  struct Case {
    std::string name;
    std::string page;
    std::optional<std::string> origin_header;
  };
  for (const auto& [name, page, origin_header] :
       std::vector<Case>{{"remote page", "https://evil.example/", std::nullopt},
                         {"frame of another origin", test::page_url("/"), "https://evil.example"},
                         {"opaque frame", test::page_url("/"), "null"}}) {
    view->source = wide(page);
    Headers headers{{L"content-type", L"application/json"}, {L"lindvor-invoke-key", wide(key)}};
    if (origin_header) headers.emplace_back(L"origin", wide(*origin_header));
    const auto args = call("fetch_ics", "{}", headers);
    ASSERT_TRUE(answered(args)) << name;
    EXPECT_EQ(args->response->status, 400) << name;
    EXPECT_EQ(args->response->content, "Command fetch_ics not allowed by ACL") << name;
  }
  EXPECT_TRUE(own_calls.empty());
}

// A missing key, a wrong key of the right length and a key one character longer all get an empty
// 403. The hook records calls so the empty list proves none got through.
TEST_F(page_requests, call_without_the_launch_key_is_dropped) {
  own = [this](InvokeCall& call) {
    own_calls.push_back(call.request);
    return false;
  };
  for (const Headers& headers : {Headers{{L"content-type", L"application/json"}},
                                 Headers{{L"lindvor-invoke-key", wide(std::string(64, 'x'))}},
                                 Headers{{L"lindvor-invoke-key", wide(key + "k")}}}) {
    const auto args = call("fetch_ics", "{}", headers);
    ASSERT_TRUE(answered(args));
    EXPECT_EQ(args->response->status, 403);
    EXPECT_EQ(args->response->content, "");
  }
  EXPECT_TRUE(own_calls.empty());
}

// The hook takes the call and destroys it without responding. The request must still get an empty
// 500 rather than leave the deferral open for ever.
TEST_F(page_requests, call_its_holders_drop_unanswered_fails_instead_of_hanging) {
  own = [](InvokeCall& call) {
    const InvokeCall dropped = std::move(call);
    return true;
  };
  const auto args = call("fetch_ics", "{}", {{L"lindvor-invoke-key", wide(key)}});
  ASSERT_TRUE(answered(args));
  EXPECT_EQ(args->response->status, 500);
  EXPECT_EQ(args->response->content, "");
}

// The body is twice the cap. Reading is spread over UI-thread messages, and it stops once the cap
// is passed.
TEST_F(page_requests, huge_body_is_read_a_chunk_per_message_and_refused_past_the_cap) {
  const auto body = make_com_object<BracketStream>(max_invoke_body * 2, Reads::brackets);
  const auto args = send(L"POST", test::page_url("/__lindvor/invoke/fetch_ics"),
                         {{L"lindvor-invoke-key", wide(key)}, {L"content-type", L"application/json"}}, body);
  // A message posted now runs long before the whole body is in.
  bool ran_before_the_answer = false;
  // This task is queued before any answer exists; it sees no response only if body reading yields
  // to the message loop between chunks.
  ui.post([&] { ran_before_the_answer = !args->response; });
  ASSERT_TRUE(answered(args));
  EXPECT_TRUE(ran_before_the_answer);
  EXPECT_EQ(args->response->status, 400);
  EXPECT_EQ(args->response->content, "invalid JSON in invoke body");
  // More than the cap was read but at most one extra 256 KiB chunk, so reading stops at the first
  // chunk past the cap. The cut-off body then fails as JSON with a 400.
  EXPECT_GT(body->handed_out, max_invoke_body);
  EXPECT_LE(body->handed_out, max_invoke_body + 256 * 1024);
}

// A read fault and a thrown exception both end in an empty 500, and the command hook never sees
// the call.
TEST_F(page_requests, body_that_cannot_be_read_fails_the_call) {
  own = [this](InvokeCall& call) {
    own_calls.push_back(call.request);
    return false;
  };
  for (const Reads reads : {Reads::fail, Reads::throw_}) {
    const auto args = send(L"POST", test::page_url("/__lindvor/invoke/fetch_ics"),
                           {{L"lindvor-invoke-key", wide(key)}}, make_com_object<BracketStream>(10, reads));
    ASSERT_TRUE(answered(args));
    EXPECT_EQ(args->response->status, 500);
    EXPECT_EQ(args->response->content, "");
  }
  EXPECT_TRUE(own_calls.empty());
}

// What a COM object's holders add up to.
ULONG references(IUnknown* object) {
  // COM's Release returns the remaining count. AddRef followed by Release reads the current count
  // without changing it.
  object->AddRef();
  return object->Release();
}

// A request of the page origin left without a response goes on to the network, where
// any program listening on the loopback address would receive it.
TEST_F(page_requests, request_whose_answer_fails_on_the_way_gets_an_empty_500_or_is_held) {
  // The single failure code the fakes return for every injected step.
  constexpr HRESULT closed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  enum class End { refused_at_once, refused_through_the_deferral, held_unanswered };
  struct Case {
    std::string step;
    bool bridge_call;
    int refused_creations;
    std::function<void(FakeRequest&, FakeResourceRequestedArgs&)> fail;
    End end;
  };
  // Each lambda below plants one failure: no request object, a request that throws when read, no
  // deferral, or a number of refused SetResponse calls.
  const auto no_request = [=](FakeRequest&, FakeResourceRequestedArgs& args) { args.request_result = closed; };
  const auto breaks_off = [](FakeRequest& request, FakeResourceRequestedArgs&) { request.breaks_off = true; };
  const auto no_deferral = [=](FakeRequest&, FakeResourceRequestedArgs& args) { args.deferral_result = closed; };
  const auto refused_responses = [](int count) {
    return [count](FakeRequest&, FakeResourceRequestedArgs& args) { args.refused_responses = count; };
  };
  const auto nothing = [](FakeRequest&, FakeResourceRequestedArgs&) {};
  for (const auto& [step, bridge_call, refused_creations, fail, end] : std::vector<Case>{
           {"get_Request fails", false, 0, no_request, End::refused_at_once},
           {"get_Request fails", true, 0, no_request, End::refused_at_once},
           {"reading the request throws", false, 0, breaks_off, End::refused_at_once},
           {"reading the request throws", true, 0, breaks_off, End::refused_at_once},
           {"no deferral", true, 0, no_deferral, End::refused_at_once},
           {"the answer cannot be made", false, 1, nothing, End::refused_at_once},
           {"the answer cannot be made", true, 1, nothing, End::refused_through_the_deferral},
           {"the answer cannot be set", false, 0, refused_responses(1), End::refused_at_once},
           {"the answer cannot be set", true, 0, refused_responses(1), End::refused_through_the_deferral},
           {"no response can be made", false, 2, nothing, End::held_unanswered},
           {"no response can be made", true, 2, nothing, End::held_unanswered},
           {"no response can be set", false, 0, refused_responses(2), End::held_unanswered},
           {"no response can be set", true, 0, refused_responses(2), End::held_unanswered}}) {
    // Each step runs once for a page file and once for a bridge call, since they fail at different
    // points.
    const std::string name = step + (bridge_call ? " (bridge call)" : " (page file)");
    // The environment is shared by every case, so its counters are reset. With one refused
    // creation the answer fails but the fallback 500 can still be made; with two, both fail.
    environment->creations = 0;
    environment->refused_creations = refused_creations;
    const auto request = bridge_call ? make_com_object<FakeRequest>(
                                           L"POST", wide(test::page_url("/__lindvor/invoke/fetch_ics")),
                                           Headers{{L"lindvor-invoke-key", wide(key)}}, test::memory_stream("{}"))
                                     : make_com_object<FakeRequest>(L"GET", wide(test::page_url("/")), Headers{},
                                                                    nullptr);
    // The failure is planted in the request and args before the handler runs.
    const auto args = send(request, [&](FakeResourceRequestedArgs& given) { fail(*request.Get(), given); });
    switch (end) {
      case End::refused_at_once:
        // Failures before any deferral must still leave a 500 set synchronously.
        EXPECT_FALSE(args->deferral) << name;
        break;
      case End::refused_through_the_deferral:
        ASSERT_TRUE(answered(args)) << name;
        break;
      case End::held_unanswered:
        // Tried twice: the answer, then the empty 500.
        ASSERT_TRUE(test::pump_until([&] { return environment->creations == 2; })) << name;
        // With no response possible the request stays unanswered and its deferral stays open.
        EXPECT_FALSE(args->response) << name;
        ASSERT_TRUE(args->deferral) << name;
        EXPECT_EQ(args->deferral->completions, 0) << name;
        // A count of two means the handler still holds the deferral alongside the test's pointer.
        EXPECT_EQ(references(args->deferral.Get()), 2U) << name << ": held, not let go";
        // Held requests have no response, so the 500 checks below are skipped.
        continue;
    }
    // All other endings must leave the same empty 500 with the standard reason.
    ASSERT_TRUE(args->response) << name;
    EXPECT_EQ(args->response->status, 500) << name;
    EXPECT_EQ(args->response->reason, L"Internal Server Error") << name;
    EXPECT_EQ(args->response->content, "") << name;
  }
}

// A POST with no body stream reaches the command as JSON null, and a null answer is serialised as
// "null".
TEST_F(page_requests, call_without_a_body_is_null) {
  own = [this](InvokeCall& call) {
    own_calls.push_back(call.request);
    call.respond(nlohmann::json(nullptr));
    return true;
  };
  const auto args = send(L"POST", test::page_url("/__lindvor/invoke/fetch_ics"), {{L"lindvor-invoke-key", wide(key)}});
  ASSERT_TRUE(answered(args));
  ASSERT_EQ(own_calls.size(), 1U);
  EXPECT_TRUE(std::get<nlohmann::json>(own_calls[0].body).is_null());
  EXPECT_EQ(args->response->content, "null");
}

}  // namespace
}  // namespace lindvor::shell::win32
