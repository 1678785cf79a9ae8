/*
 * Answers requests on the page scheme from the web view: a POST is read as a bridge call, and any
 * other method is served from the embedded page files. Both paths end in finish, which builds a
 * response with the content type and an allow-origin header naming the page origin. A call's body
 * is read asynchronously in chunks, one BodyRead passing from callback to callback. Once the
 * stream ends or the body passes max_invoke_body, deliver_call hands it to route_bridge_request.
 * Its completion answers with the response or fails the request, holding its own request reference
 * until then.
 */
#include "shell/gtk/page_scheme.hpp"

#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "shell/core/bridge_call.hpp"
#include "shell/core/bridge_transport.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/gtk/gobject_ref.hpp"
#include "shell/gtk/main_thread.hpp"

namespace lindvor::shell::gtk {
namespace {

using RequestRef = GObjectRef<WebKitURISchemeRequest>;

// The body is copied into a GBytes that backs a memory stream whose length is given up front; no
// reason phrase is set, and the content type goes both on the response and among its headers.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            const Bytes& body) {
  auto bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>(
      g_bytes_new(body.data(), body.size()), &g_bytes_unref);
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(page_origin).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Fails the request without an answer body, as the network would.
void fail(WebKitURISchemeRequest* request) {
  const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "request refused"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Gathers the headers through add_request_header; a request without a header set yields an empty
// map.
std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (!soup) return headers;
  soup_message_headers_foreach(
      soup,
      [](const char* name, const char* value, gpointer data) {
        add_request_header(*static_cast<std::map<std::string, std::string>*>(data), name, value);
      },
      &headers);
  return headers;
}

// One POST body in flight: the request reference keeps the request answerable after handle has
// returned, and body collects the chunks.
struct BodyRead {
  RequestRef request;
  Router* router;
  std::string key;
  GObjectRef<GInputStream> stream;
  Bytes body;
};

// Key, origin and call are decided once the whole body has arrived.
void deliver_call(const BodyRead& read, Bytes body) {
  WebKitURISchemeRequest* request = read.request.get();
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // The URI of the page that made the call, not of the call itself.
  const char* page_url = view ? webkit_web_view_get_uri(view) : nullptr;
  const char* url = webkit_uri_scheme_request_get_uri(request);
  // The completion captures its own reference to the request, so the request outlives this
  // BodyRead, which is freed as soon as deliver_call returns.
  route_bridge_request(TransportRequest{url ? url : "", page_url ? page_url : "", request_headers(request),
                                        std::move(body)},
                       read.key, *read.router, &post_to_main,
                       [request = read.request](std::variant<TransportResponse, Refusal> end) {
                         if (const auto* answer = std::get_if<TransportResponse>(&end)) {
                           finish(request.get(), answer->status, answer->content_type, answer->body);
                         } else {
                           fail(request.get());
                         }
                       });
}

// Only an upper bound per read: a read may return fewer bytes, and a zero-length read means the
// stream has ended.
constexpr gsize body_chunk = 256 * 1024;

void read_body(std::unique_ptr<BodyRead> read);

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the ownership released in read_body; every return that does not read again frees
  // the BodyRead.
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GError* raw_error = nullptr;
  const std::unique_ptr<GBytes, decltype(&g_bytes_unref)> chunk(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw_error), &g_bytes_unref);
  const GErrorPtr error(raw_error);
  // A read error fails the request, and nothing reaches the router.
  if (error) {
    fail(read->request.get());
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk.get(), &size));
  read->body.insert(read->body.end(), bytes, bytes + size);
  // Past the cap the call is refused whatever follows, so the rest is never held.
  if (size == 0 || read->body.size() > max_invoke_body) {
    deliver_call(*read, std::move(read->body));
    return;
  }
  read_body(std::move(read));
}

// Reads without blocking the main loop, however large the body.
void read_body(std::unique_ptr<BodyRead> read) {
  GInputStream* stream = read->stream.get();
  // The BodyRead is handed to the callback through release, and on_body_chunk adopts it again.
  g_input_stream_read_bytes_async(stream, body_chunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk, read.release());
}

}  // namespace

void PageScheme::register_with(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(
      context, std::string(page_scheme).c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        // The lambda has no captures, so it recovers this PageScheme from the user data given
        // below.
        static_cast<PageScheme*>(data)->handle(request);
      },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure context gives the page crypto.randomUUID; not "local", which breaks
  // crossorigin module loads.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(page_scheme).c_str());
  // Lets the page make cross-origin requests to the scheme, which are checked against the
  // allow-origin header that finish sets.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(page_scheme).c_str());
}

void PageScheme::handle(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only an exact POST is a call; any other method, or none, gets the page files.
  if (method && g_strcmp0(method, "POST") == 0) {
    receive_call(request);
  } else {
    serve_page(request);
  }
}

void PageScheme::serve_page(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Whatever shell::serve_page returns, error statuses included, goes back as an ordinary
  // response; this path never fails the request.
  const PageResponse response = shell::serve_page(m_files, uri ? uri : "");
  finish(request, response.status, response.content_type, response.body);
}

void PageScheme::receive_call(WebKitURISchemeRequest* request) {
  auto body = GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  // A POST without a body still goes through the reader: the empty stream ends on its first read,
  // which delivers an empty body.
  if (!body) body = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new());
  // The launch key is copied into the read, so each call carries the key as it was when the call
  // arrived.
  read_body(std::make_unique<BodyRead>(BodyRead{RequestRef::share(request), &m_router, m_key, std::move(body), {}}));
}

}  // namespace lindvor::shell::gtk
